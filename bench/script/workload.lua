-- The script benchmark's workloads in Lua 5.4 with local variables and its counting loop (the
-- idiomatic and fastest ordinary form). The bench runs this chunk in its own process with
-- (N, "calls"|"members"|"function") and takes back the iterations (-1 on a wrong result) and
-- the processor seconds of the loop; lua5.4 workload.lua N WORKLOAD prints the two.
local n, workload = ...
n = tonumber(n) or 1000000
workload = workload or "calls"

local t0, t1
if workload == "calls" then
  -- per iteration: a function call with arithmetic, a member update, a string assignment
  local npc = { hp = 0, name = "" }
  local function add(a, b) return a + b end
  local sum, s = 0, nil
  t0 = os.clock()
  for i = 0, n - 1 do
    sum = add(sum, i)
    npc.hp = npc.hp + 1
    s = "hello"
  end
  t1 = os.clock()
  if sum ~= n * (n - 1) // 2 or npc.hp ~= n or s ~= "hello" then n = -1 end
elseif workload == "function" then
  -- s = s + F(i, 3) with F = a * b + a % 7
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
  local sum, s = 0, "hello"
  t0 = os.clock()
  for i = 0, n - 1 do
    npc.hp = npc.hp + npc.attr
    if npc.name == s then sum = sum + 1 end
    npc.attr = max(i & 7, 3)
  end
  t1 = os.clock()
  if sum ~= n then n = -1 end
end
if arg then print(string.format("%d %.6f", n, t1 - t0)) end
return n, t1 - t0
