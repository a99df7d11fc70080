local s = string.rep('^a', 5000)
for x in s:gmatch('^.-.-b') do end
