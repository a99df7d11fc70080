local s = string.rep('s', 16 << 20)
while true do local t = s .. s end
