line one
line two

last line without end