local mt = getmetatable(sched.jsonrpc.proxy('FUZZ_SERVICE'))
mt.__gc = function() while true do end end
