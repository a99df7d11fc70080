error("script:99999999999: boom", 0)
