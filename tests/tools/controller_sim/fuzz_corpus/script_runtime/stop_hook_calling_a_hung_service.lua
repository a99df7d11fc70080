local hung = sched.jsonrpc.proxy('FUZZ_SILENT')
function app:call_after_stop(name)
  while true do hung.getArcSuccessful() end
end
setStandardDigitalOutput(0, true)
while true do sync() end
