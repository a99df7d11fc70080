local s = string.rep('a', 1 << 24)
local i = s:find(string.rep('a', 1 << 20) .. 'b', 1, true)
local j = s:find(string.rep('a', 1 << 20) .. 'b')
local m = string.rep('a', 1 << 20):match(string.rep('a', 1 << 14) .. 'b')
