; a next whose for is in the including file
next
