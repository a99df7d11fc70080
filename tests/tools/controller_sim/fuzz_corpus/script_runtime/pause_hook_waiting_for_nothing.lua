function app:call_after_pause(name)
  while true do sleep(0) end
end
setStandardDigitalOutput(0, true)
while true do sync() end
