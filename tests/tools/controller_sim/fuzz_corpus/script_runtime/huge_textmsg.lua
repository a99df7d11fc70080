textmsg(string.rep('x', 500 * 1024 * 1024))
