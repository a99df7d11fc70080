function app:call_after_stop(name)
  while true do
    local x = 0
    for i = 1, 90000 do x = x + i end
    sync()
  end
end
setStandardDigitalOutput(0, true)
while true do sync() end
