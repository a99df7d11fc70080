local p = sched.jsonrpc.proxy('http://127.0.0.1:1/' .. string.rep('a', 300000))
local q = sched.jsonrpc.proxy('http://' .. string.rep('a', 300000))
