textmsg(string.rep('a', 100), setmetatable({}, {__tostring = function() while true do end end}))
