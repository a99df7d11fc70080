-- The pose's missing elements come through __index, which fails.
local pose = setmetatable({0.3, -0.2, 0.4}, {
  __len = function() return 6 end,
  __index = function(t, i) error('no element ' .. i) end,
})
moveLine(pose, 1, 0.1, 0, 0)
