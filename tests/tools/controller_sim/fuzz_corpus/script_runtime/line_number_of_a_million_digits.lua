error('script:' .. string.rep('9', 1000000) .. ': boom', 0)
