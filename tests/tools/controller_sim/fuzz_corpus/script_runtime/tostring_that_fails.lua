local failing = setmetatable({}, {__tostring = function() error('boom') end})
print(string.rep('a', 100), 1.5)
textmsg(string.rep('a', 100), failing)
