--wiring
local arc_port = 0
local given_current_port = 0
local given_voltage_port = 1
local gas_port = 1
local wire_port = 2
local snag_port = 3
local feed_current_port = 0
local feed_voltage_port = 1
local add_line = 0
local add_arc = 1
local arc_detection_port = 0
local on_arc_repeat_times=3
local on_arc_prepare_time=1
setStandardDigitalOutput(gas_port,true)
sleep(0.5)
setStandardDigitalOutput(gas_port,false)
setStandardDigitalOutput(arc_port,true)
detection_arcing_thread=thread(function()
local arcing_successful_0 = false
initial_time = 0
  while true do
    sched.sync_program_point()
    if  not getStandardDigitalInput(arc_detection_port) then
      local count = 0
      while count < on_arc_repeat_times do
        count = count + 1
        if arcing_successful_0 == false then
          setStandardDigitalOutput(arc_port,false)
          sleep(0.2)
          setStandardDigitalOutput(arc_port,true)
          initial_time = 0
          while initial_time < on_arc_prepare_time do
            if getStandardDigitalInput(arc_detection_port) then
              arcing_successful_0 = true
              break
            else
              initial_time = initial_time + sched.sync_time 
              sync()
            end
          end
          if arcing_successful_0 == true then
            break
          end
          setStandardDigitalOutput(arc_port,false)
        end
      end
      if arcing_successful_0 == false then
        setStandardDigitalOutput(arc_port,false)
        sleep(0.2)
        abort()
      end
    end
    while not getStandardDigitalInput(arc_detection_port) do
      sleep(0.2)
      setStandardDigitalOutput(arc_port,false)
      sleep(0.2)
      abort()
    end
  end
end,"Thread_0")
run(detection_arcing_thread)
sched.sync_program_point()
while getStandardDigitalInput(arc_detection_port) == false do
  sync()
end
sleep(3)
setStandardDigitalOutput(arc_port, false)
kill(detection_arcing_thread)
kill(detection_arcing_thread)
