"""placeholder"""
def score_many(*a, **k): raise NotImplementedError
class DatasetScores: pass
