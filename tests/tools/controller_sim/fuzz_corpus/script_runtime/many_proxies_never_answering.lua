local p = {}
for i = 1, 50 do p[i] = sched.jsonrpc.proxy('FUZZ_SILENT') end
while true do sync() end
