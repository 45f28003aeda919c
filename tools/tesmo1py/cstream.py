"""The C library's formatted reading of a text, used the way the program reads its deck: the
conversions " %ld", " %e", " %c" and "%*s" on a stream. The C library itself does the reading
(through ctypes, on a stream over the text in memory), so that every quirk of its conversions
(what a failed conversion leaves consumed, "inf" and hexadecimal reals, an exponent letter
without digits) is the program's own; a reimplementation would drift from it at the edges."""

import ctypes
import ctypes.util

_libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
_libc.fmemopen.restype = ctypes.c_void_p
_libc.fmemopen.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_char_p]
_libc.fclose.argtypes = [ctypes.c_void_p]
_libc.ftell.restype = ctypes.c_long
_libc.ftell.argtypes = [ctypes.c_void_p]
_libc.fseek.argtypes = [ctypes.c_void_p, ctypes.c_long, ctypes.c_int]
_libc.feof.argtypes = [ctypes.c_void_p]
_libc.fgetc.argtypes = [ctypes.c_void_p]
_libc.ungetc.argtypes = [ctypes.c_int, ctypes.c_void_p]
_libc.fscanf.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
_libc.sscanf.argtypes = [ctypes.c_char_p, ctypes.c_char_p]

WHITE = b" \t\n\v\f\r"
EOF = -1


class CStream:
    """A read-only C stream over `data` (bytes, not empty). Use it in a with-statement."""

    def __init__(self, data):
        self.data = data
        if not data:
            raise ValueError("an empty text has nothing to read")
        self._buf = ctypes.create_string_buffer(data, len(data))  # outlives the stream
        self._f = _libc.fmemopen(self._buf, len(data), b"r")
        if not self._f:
            raise OSError(ctypes.get_errno(), "fmemopen failed")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self._f:
            _libc.fclose(self._f)
            self._f = None

    def tell(self):
        return _libc.ftell(self._f)

    def seek(self, pos):
        _libc.fseek(self._f, pos, 0)

    def at_eof(self):
        return _libc.feof(self._f) != 0

    def token_start(self, pos):
        """Where the next conversion's number starts: past the white space at pos."""
        while pos < len(self.data) and self.data[pos] in WHITE:
            pos += 1
        return pos

    def read_long(self, first):
        v = ctypes.c_long()
        n = _libc.fscanf(self._f, b"%ld" if first else b" %ld", ctypes.byref(v))
        return v.value if n == 1 else None

    def read_float(self, first):
        """A real as the program stores it: rounded to single precision."""
        v = ctypes.c_float()
        n = _libc.fscanf(self._f, b"%e" if first else b" %e", ctypes.byref(v))
        return v.value if n == 1 else None

    def read_char(self):
        v = ctypes.c_char()
        n = _libc.fscanf(self._f, b" %c", ctypes.byref(v))
        return v.value.decode("latin-1") if n == 1 else None

    def skip_word(self):
        """Discards one word; False at the end of the text (or when the word ended it)."""
        return _libc.fscanf(self._f, b"%*s") != EOF and not self.at_eof()

    def continues_as_real(self):
        """Whether an integer just read goes on as a real ("0.0", "2.5", "1e3")."""
        c = _libc.fgetc(self._f)
        if c != EOF:
            _libc.ungetc(c, self._f)
        return c in (ord("."), ord("e"), ord("E"))


def scan_reals(line, count):
    """sscanf(line, "%e %e ...") with `count` conversions: the values read (single
    precision) and the end of each in the line, as far as the conversions went."""
    values = [ctypes.c_float() for _ in range(count)]
    ends = [ctypes.c_int(-1) for _ in range(count)]
    fmt = b" ".join([b"%e%n"] * count)
    args = []
    for v, e in zip(values, ends):
        args += [ctypes.byref(v), ctypes.byref(e)]
    # the line as the program holds it: a C string, which ends at a zero byte
    n = _libc.sscanf(ctypes.c_char_p(line.split(b"\0")[0]), fmt, *args)
    n = max(n, 0)
    return [v.value for v in values[:n]], [e.value for e in ends[:n]]
