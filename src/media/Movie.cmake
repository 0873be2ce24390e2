# The side movie pane: the movie control, its declarations and its wrapper element.
