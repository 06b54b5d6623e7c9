-- The script benchmark's workload in Lua: per iteration one function call, one member
-- update on an object, one string assignment and the loop's own counting.
-- lua5.4 workload.lua N globals|locals  ->  prints "<iterations> <seconds>"
local n = tonumber(arg[1]) or 1000000
local mode = arg[2] or "globals"

npc = { hp = 0, name = "" }
function add(a, b) return a + b end

local t0 = os.clock()
if mode == "globals" then
  -- the script machine's variables are globals: the same here
  i = 0
  sum = 0
  while i < n do
    sum = add(sum, i)
    npc.hp = npc.hp + 1
    s = "hello"
    i = i + 1
  end
else
  local add, npc = add, npc
  local i, sum, s = 0, 0, nil
  while i < n do
    sum = add(sum, i)
    npc.hp = npc.hp + 1
    s = "hello"
    i = i + 1
  end
  sum = sum + #s
end
local t1 = os.clock()
print(string.format("%d %.6f", n, t1 - t0))
