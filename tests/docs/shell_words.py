"""Splits a documented command line into words as a POSIX shell does, for the checks of tests/docs/.

shlex's own comment handling ends a word at any '#', where a shell starts a comment only at the start of a
word: `--choose 95#8` is one word to a shell, and must be one here.
"""


def split(line):
    """The words of LINE: quotes ('...', "...", backslash) as a shell takes them, a comment from a '#' that
    starts a word. Raises ValueError on an unclosed quote."""
    words, word, in_word, i = [], [], False, 0
    while i < len(line):
        c = line[i]
        if c in " \t":
            if in_word:
                words.append("".join(word))
                word, in_word = [], False
        elif c == "#" and not in_word:
            break
        elif c == "'":
            end = line.find("'", i + 1)
            if end < 0:
                raise ValueError(f"unclosed ' in: {line}")
            word.append(line[i + 1:end])
            in_word, i = True, end
        elif c == '"':
            i += 1
            while i < len(line) and line[i] != '"':
                if line[i] == "\\" and i + 1 < len(line) and line[i + 1] in '"\\$`':
                    i += 1
                word.append(line[i])
                i += 1
            if i == len(line):
                raise ValueError(f'unclosed " in: {line}')
            in_word = True
        elif c == "\\" and i + 1 < len(line):
            word.append(line[i + 1])
            in_word, i = True, i + 1
        else:
            word.append(c)
            in_word = True
        i += 1
    if in_word:
        words.append("".join(word))
    return words
