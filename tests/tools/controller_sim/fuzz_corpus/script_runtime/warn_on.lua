warn('@on')
warn('forged\n', 'line\27[2J')
