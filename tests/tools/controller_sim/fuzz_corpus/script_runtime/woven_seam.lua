local weave_SINE_param = "{\"type\":\"SINE\",\"step\":0.01,\"amplitude\":[0.002,0.002],\"hold_distance\":[0,0],\"hold_time\":[0,0],\"angle\":0,\"direction\":0}"
local p = getTargetTcpPose()
p[1] = p[1] + 0.05
weaveStart(weave_SINE_param)
moveLine(p, 1.2, 0.01, 0, 0)
weaveEnd()
