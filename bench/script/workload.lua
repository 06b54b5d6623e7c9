-- The script benchmark's workloads in Lua 5.4 with local variables (the idiomatic form).
-- lua5.4 workload.lua N calls|members|function  ->  prints "<iterations> <processor seconds of the loop>"
local n = tonumber(arg[1]) or 1000000
local workload = arg[2] or "calls"

local t0, t1
if workload == "calls" then
  -- per iteration: a function call with arithmetic, a member update, a string assignment
  local npc = { hp = 0, name = "" }
  local function add(a, b) return a + b end
  local i, sum, s = 0, 0, nil
  t0 = os.clock()
  while i < n do
    sum = add(sum, i)
    npc.hp = npc.hp + 1
    s = "hello"
    i = i + 1
  end
  t1 = os.clock()
  if sum ~= n * (n - 1) // 2 or npc.hp ~= n or s ~= "hello" then n = -1 end
elseif workload == "function" then
  -- s = s + F(i, 3) with F = a * b + a % 7, over locals, in Lua's own counting loop
  local function F(a, b) return a * b + a % 7 end
  local s = 0
  t0 = os.clock()
  for i = 0, n - 1 do
    s = s + F(i, 3)
  end
  t1 = os.clock()
  local want = 3 * (n * (n - 1) // 2)
  for i = 0, 6 do
    if i < n then want = want + i * ((n - 1 - i) // 7 + 1) end
  end
  if s ~= want then n = -1 end
else
  -- per iteration: member reads and writes, a string comparison, a built-in call
  local npc = { hp = 0, attr = 1, name = "hello" }
  local max = math.max
  local i, sum, s = 0, 0, "hello"
  t0 = os.clock()
  while i < n do
    npc.hp = npc.hp + npc.attr
    if npc.name == s then sum = sum + 1 end
    npc.attr = max(i & 7, 3)
    i = i + 1
  end
  t1 = os.clock()
  if sum ~= n then n = -1 end
end
print(string.format("%d %.6f", n, t1 - t0))
