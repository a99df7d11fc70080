local s = string.rep('a', 1 << 24)
local t = {}
for i = 1, 10000 do t[i] = s end
table.sort(t)
