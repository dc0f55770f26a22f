def from_ruptures(*a): pass
def from_change_indices(*a): pass
def from_sample_ends(*a): pass
def guesses_table(*a): pass
