local p = {0.3, -0.2, 0.4, 3.14159, 0, 0}
local waypoints = setmetatable({p, p}, {
  __len = function() return 3 end,
  __index = function() error('no waypoint') end,
})
moveIntersection(waypoints, 1, 0.1, 0.1, 0.05, 0, 0)
