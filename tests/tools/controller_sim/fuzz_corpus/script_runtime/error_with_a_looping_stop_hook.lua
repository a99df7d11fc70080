function app:call_after_stop(name)
  while true do sleep(0) end
end
setStandardDigitalOutput(1, true)
local x = nothing_here
