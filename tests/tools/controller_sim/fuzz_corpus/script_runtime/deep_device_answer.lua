local w = sched.jsonrpc.proxy('FUZZ_SERVICE')
for i = 1, 8 do
  textmsg(w.answer(i))
  sync()
end
