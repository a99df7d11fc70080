local s = string.rep('a', 1 << 20)
while true do s = s:gsub('.', '%0%0') end
