; acts on the including file's block
elif 0
