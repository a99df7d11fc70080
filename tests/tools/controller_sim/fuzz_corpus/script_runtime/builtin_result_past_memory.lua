-- Nearly all of the memory in big texts, then slots made beforehand: the
-- only allocations of the last loop are the built-in's own results.
local s = 'x'
for i = 1, 20 do s = s .. s end
local pad = {}
for i = 1, 61 do pad[i] = s .. i end
local keep = {}
for i = 1, 20000 do
  keep[i] = false
  if i % 1000 == 0 then sync() end
end
local p = {0.3, -0.2, 0.4, 3.14159, 0, 0}
for i = 1, 20000 do
  keep[i] = poseTrans(p, p)
  if i % 1000 == 0 then sync() end
end
