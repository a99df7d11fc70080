local s = string.rep('a', 1 << 20)
local i = s:find('[' .. string.rep('b', 1 << 20) .. ']')
