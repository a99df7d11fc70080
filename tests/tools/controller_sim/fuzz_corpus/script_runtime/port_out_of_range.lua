local arc_port = 99999999999
