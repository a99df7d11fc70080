local s = string.rep('', 1e15)
table.move({}, 1, 1e15, 2)
