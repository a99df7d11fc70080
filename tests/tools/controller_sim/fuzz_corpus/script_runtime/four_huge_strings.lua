local a = string.rep('x', 1 << 30)
local b = string.rep('x', 1 << 30)
local c = string.rep('x', 1 << 30)
local d = string.rep('x', 1 << 30)
