local hung = sched.jsonrpc.proxy('FUZZ_SILENT')
setStandardDigitalOutput(0, true)
hung.getArcSuccessful()
