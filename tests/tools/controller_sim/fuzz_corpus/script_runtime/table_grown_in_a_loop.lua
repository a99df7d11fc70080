local t = {}
while true do
  t[#t + 1] = {#t}
  if #t % 1000 == 0 then sync() end
end
