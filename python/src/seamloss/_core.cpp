// seamloss._core: the scoring library for Python.
//
// Takes Python's position lists apart (lists, tuples, numpy arrays of any
// integer or float dtype, None), checks and copies them into 32-bit
// positions, lets the scoring core sort and score the copies, and returns the
// total or every component as numpy arrays. The caller's objects are only
// read. Argument errors are raised with the classes that the Python package
// registers (see _register), so that every error the package raises is one of
// its own; a failed position check is handed to the package's Python code,
// which works out the offending element.
//
// Lists of more than 24 positions are sorted here by radix sort before the
// core's qsort sees them (qsort is then several times faster on them, the
// result the same). Calls of 2048 positions or more release the GIL while
// they sort and score: the copies and the output arrays belong to this call
// alone until it returns.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>

#include "seamloss.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// From this many positions in one call (both lists together) the GIL is
// released around the sort and the scoring. A smaller call takes tens of
// microseconds or less, and keeps it: handing the GIL over and taking it
// back, when other threads wait for it, can cost as much.
constexpr Py_ssize_t kReleaseFrom = 2048;

// Lists longer than this are radix sorted before the core's qsort (measured
// by bench/python_bench.py: below it, qsort alone is faster).
Py_ssize_t sort_above = 24;

// The classes of the package's errors, registered by seamloss/_errors.py.
PyObject *type_error = nullptr;       // ArgumentTypeError(message, argument)
PyObject *value_error = nullptr;      // ArgumentValueError(message, argument)
PyObject *position_error = nullptr;   // callable(status, breaks, guess, last_base) -> exception

// Raises cls(message, argument), or the built-in fallback with the message
// alone before the package has registered its classes. Steals message.
void raise_with(PyObject *cls, PyObject *fallback, const char *argument, PyObject *message) {
  if (message == nullptr) return;
  if (cls == nullptr) {
    PyErr_SetObject(fallback, message);
    Py_DECREF(message);
    return;
  }
  PyObject *exc = PyObject_CallFunction(cls, "Os", message, argument);
  Py_DECREF(message);
  if (exc == nullptr) return;
  PyErr_SetObject(reinterpret_cast<PyObject *>(Py_TYPE(exc)), exc);
  Py_DECREF(exc);
}

template <class... Args>
void arg_type_error(const char *argument, const char *fmt, Args... args) {
  raise_with(type_error, PyExc_TypeError, argument, PyUnicode_FromFormat(fmt, args...));
}

template <class... Args>
void arg_value_error(const char *argument, const char *fmt, Args... args) {
  raise_with(value_error, PyExc_ValueError, argument, PyUnicode_FromFormat(fmt, args...));
}

// A short description of a value for messages: its repr, cut short.
PyObject *shown(PyObject *v) {
  PyObject *r = PyObject_Repr(v);
  if (r == nullptr) {
    PyErr_Clear();
    return PyUnicode_FromString("?");
  }
  if (PyUnicode_GetLength(r) > 40) {
    PyObject *cut = PyUnicode_Substring(r, 0, 37);
    Py_DECREF(r);
    if (cut == nullptr) return nullptr;
    r = PyUnicode_FromFormat("%U...", cut);
    Py_DECREF(cut);
  }
  return r;
}

constexpr double kMin32 = -2147483648.0;
constexpr double kMax32 = 2147483647.0;

// One floating-point position: whole, finite, within 32 bits.
bool float_position(double v, const char *name, Py_ssize_t i, int32_t *out) {
  if (std::isnan(v)) {
    arg_value_error(name, "'%s' must be whole numbers, not NaN: %s[%zd] is nan", name, name, i);
    return false;
  }
  if (std::isinf(v)) {
    arg_value_error(name, "'%s' must be finite whole numbers: %s[%zd] is %s", name, name, i,
                    v > 0 ? "inf" : "-inf");
    return false;
  }
  if (v < kMin32 || v > kMax32) {
    PyObject *f = PyFloat_FromDouble(v);
    PyObject *r = f ? PyObject_Repr(f) : nullptr;
    Py_XDECREF(f);
    if (r == nullptr) return false;
    arg_value_error(name,
                    "'%s' must lie within the 32-bit range, -2147483648 to 2147483647: %s[%zd] is %U",
                    name, name, i, r);
    Py_DECREF(r);
    return false;
  }
  if (v != std::trunc(v)) {
    PyObject *f = PyFloat_FromDouble(v);
    PyObject *r = f ? PyObject_Repr(f) : nullptr;
    Py_XDECREF(f);
    if (r == nullptr) return false;
    arg_value_error(name, "'%s' must be whole numbers, not fractions: %s[%zd] is %U", name, name,
                    i, r);
    Py_DECREF(r);
    return false;
  }
  *out = static_cast<int32_t>(v);
  return true;
}

bool int_position(long long v, int overflow, PyObject *item, const char *name, Py_ssize_t i,
                  int32_t *out) {
  if (overflow || v < INT32_MIN || v > INT32_MAX) {
    PyObject *r = shown(item);
    if (r == nullptr) return false;
    arg_value_error(name,
                    "'%s' must lie within the 32-bit range, -2147483648 to 2147483647: %s[%zd] is %U",
                    name, name, i, r);
    Py_DECREF(r);
    return false;
  }
  *out = static_cast<int32_t>(v);
  return true;
}

bool is_bool(PyObject *o) { return PyBool_Check(o) || PyArray_IsScalar(o, Bool); }

// One element of a list, a tuple or an object array.
bool item_position(PyObject *item, const char *name, Py_ssize_t i, int32_t *out) {
  if (PyLong_CheckExact(item)) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(item, &overflow);
    if (v == -1 && PyErr_Occurred()) return false;
    return int_position(v, overflow, item, name, i, out);
  }
  if (PyFloat_Check(item)) return float_position(PyFloat_AS_DOUBLE(item), name, i, out);
  if (is_bool(item)) {
    arg_type_error(name, "'%s' must hold whole numbers, not booleans: %s[%zd] is %R", name, name,
                   i, item);
    return false;
  }
  if (PyLong_Check(item) || PyArray_IsScalar(item, Integer)) {
    PyObject *index = PyNumber_Index(item);
    if (index == nullptr) return false;
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(index, &overflow);
    Py_DECREF(index);
    if (v == -1 && PyErr_Occurred()) return false;
    return int_position(v, overflow, item, name, i, out);
  }
  if (PyArray_IsScalar(item, Floating)) {
    const double v = PyFloat_AsDouble(item);
    if (v == -1.0 && PyErr_Occurred()) return false;
    return float_position(v, name, i, out);
  }
  PyObject *r = shown(item);
  if (r == nullptr) return false;
  const char *hint = (PyList_Check(item) || PyTuple_Check(item) || PyArray_Check(item))
                         ? " ('%s' must be one-dimensional)" : "";
  PyObject *m = PyUnicode_FromFormat(
      "'%s' must hold whole numbers, not %s: %s[%zd] is %U", name, Py_TYPE(item)->tp_name, name,
      i, r);
  Py_DECREF(r);
  if (m != nullptr && *hint) {
    PyObject *h = PyUnicode_FromFormat(hint, name);
    PyObject *both = h ? PyUnicode_Concat(m, h) : nullptr;
    Py_XDECREF(h);
    Py_DECREF(m);
    m = both;
  }
  raise_with(type_error, PyExc_TypeError, name, m);
  return false;
}

// A growing buffer of positions owned by one call.
struct Buffer {
  int32_t *data = nullptr;
  Py_ssize_t n = 0;
  PyArrayObject *array = nullptr;   // when the positions live in a new numpy array
  bool own = false;                 // data is ours to free
  ~Buffer() {
    if (own) PyMem_RawFree(data);
    Py_XDECREF(array);
  }
};

// Room for n positions: a fresh int32 numpy array when as_array is set (the
// copy that error_details returns), else raw memory.
bool allocate(Buffer *b, Py_ssize_t n, bool as_array, const char *name) {
  b->n = n;
  if (n > INT32_MAX) {
    arg_value_error(name, "'%s' has %zd positions; one call takes at most 2147483647", name, n);
    return false;
  }
  if (as_array) {
    npy_intp dims[1] = {static_cast<npy_intp>(n)};
    b->array = reinterpret_cast<PyArrayObject *>(PyArray_SimpleNew(1, dims, NPY_INT32));
    if (b->array == nullptr) return false;
    b->data = static_cast<int32_t *>(PyArray_DATA(b->array));
    return true;
  }
  b->data = static_cast<int32_t *>(PyMem_RawMalloc(n > 0 ? static_cast<size_t>(n) * 4 : 1));
  if (b->data == nullptr) {
    PyErr_NoMemory();
    return false;
  }
  b->own = true;
  return true;
}

template <class T>
bool copy_integers(const char *p, npy_intp stride, npy_intp n, int32_t *out, const char *name) {
  for (npy_intp i = 0; i < n; ++i, p += stride) {
    T v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (sizeof(T) > 4 || (sizeof(T) == 4 && !std::numeric_limits<T>::is_signed)) {
      const bool low = std::numeric_limits<T>::is_signed && static_cast<long long>(v) < INT32_MIN;
      if (low || v > static_cast<T>(INT32_MAX)) {
        PyObject *s = std::numeric_limits<T>::is_signed
                          ? PyLong_FromLongLong(static_cast<long long>(v))
                          : PyLong_FromUnsignedLongLong(static_cast<unsigned long long>(v));
        if (s == nullptr) return false;
        arg_value_error(name,
                        "'%s' must lie within the 32-bit range, -2147483648 to 2147483647: %s[%zd] is %S",
                        name, name, static_cast<Py_ssize_t>(i), s);
        Py_DECREF(s);
        return false;
      }
    }
    out[i] = static_cast<int32_t>(v);
  }
  return true;
}

template <class T>
bool copy_floats(const char *p, npy_intp stride, npy_intp n, int32_t *out, const char *name) {
  for (npy_intp i = 0; i < n; ++i, p += stride) {
    T v;
    std::memcpy(&v, p, sizeof v);
    if (!float_position(static_cast<double>(v), name, static_cast<Py_ssize_t>(i), out + i))
      return false;
    // A long double fraction that rounds to a whole double is still a fraction.
    if constexpr (sizeof(T) > sizeof(double)) {
      if (static_cast<T>(out[i]) != v) {
        arg_value_error(name, "'%s' must be whole numbers, not fractions: %s[%zd] is not whole",
                        name, name, static_cast<Py_ssize_t>(i));
        return false;
      }
    }
  }
  return true;
}

const char *describe_kind(char kind) {
  switch (kind) {
    case 'b': return "booleans";
    case 'c': return "complex numbers";
    case 'S': case 'U': return "strings";
    case 'M': return "dates";
    case 'm': return "time spans";
    default: return "values of that dtype";
  }
}

// The positions of a one-dimensional numpy array.
bool array_positions(PyArrayObject *a, const char *name, Buffer *out, bool as_array) {
  const int nd = PyArray_NDIM(a);
  if (nd == 0) {
    arg_type_error(name,
                   "'%s' must be a one-dimensional sequence of positions, not a single number (a 0-d array); give [x] for one position",
                   name);
    return false;
  }
  if (nd != 1) {
    PyObject *shape = PyTuple_New(nd);
    if (shape == nullptr) return false;
    for (int d = 0; d < nd; ++d)
      PyTuple_SET_ITEM(shape, d, PyLong_FromSsize_t(PyArray_DIM(a, d)));
    arg_value_error(name, "'%s' must be one-dimensional, not an array of shape %S", name, shape);
    Py_DECREF(shape);
    return false;
  }
  PyArray_Descr *descr = PyArray_DESCR(a);
  const char kind = descr->kind;
  const npy_intp n = PyArray_DIM(a, 0);
  if (kind == 'O') {
    if (!allocate(out, n, as_array, name)) return false;
    const char *p = PyArray_BYTES(a);
    const npy_intp stride = PyArray_STRIDE(a, 0);
    for (npy_intp i = 0; i < n; ++i, p += stride) {
      PyObject *item;
      std::memcpy(&item, p, sizeof item);
      if (item == nullptr) item = Py_None;
      Py_INCREF(item);
      const bool ok = item_position(item, name, static_cast<Py_ssize_t>(i), out->data + i);
      Py_DECREF(item);
      if (!ok) return false;
    }
    return true;
  }
  if (kind != 'i' && kind != 'u' && kind != 'f') {
    arg_type_error(name, "'%s' must hold whole numbers, not %s (dtype %S)", name,
                   describe_kind(kind), reinterpret_cast<PyObject *>(descr));
    return false;
  }
  // Byte-swapped arrays are read through a native copy.
  PyArrayObject *native = a;
  if (!PyArray_ISNOTSWAPPED(a)) {
    PyArray_Descr *nd_descr = PyArray_DescrNewByteorder(descr, NPY_NATIVE);
    if (nd_descr == nullptr) return false;
    native = reinterpret_cast<PyArrayObject *>(
        PyArray_FromAny(reinterpret_cast<PyObject *>(a), nd_descr, 1, 1, NPY_ARRAY_FORCECAST, nullptr));
    if (native == nullptr) return false;
  }
  bool ok = allocate(out, n, as_array, name);
  if (ok) {
    const char *p = PyArray_BYTES(native);
    const npy_intp stride = PyArray_STRIDE(native, 0);
    int32_t *o = out->data;
    switch (PyArray_TYPE(native)) {
      case NPY_BYTE: ok = copy_integers<int8_t>(p, stride, n, o, name); break;
      case NPY_UBYTE: ok = copy_integers<uint8_t>(p, stride, n, o, name); break;
      case NPY_SHORT: ok = copy_integers<int16_t>(p, stride, n, o, name); break;
      case NPY_USHORT: ok = copy_integers<uint16_t>(p, stride, n, o, name); break;
      case NPY_INT:
        if (stride == 4) {
          std::memcpy(o, p, static_cast<size_t>(n) * 4);
        } else {
          ok = copy_integers<int32_t>(p, stride, n, o, name);
        }
        break;
      case NPY_UINT: ok = copy_integers<uint32_t>(p, stride, n, o, name); break;
      case NPY_LONG: ok = copy_integers<npy_long>(p, stride, n, o, name); break;
      case NPY_ULONG: ok = copy_integers<npy_ulong>(p, stride, n, o, name); break;
      case NPY_LONGLONG: ok = copy_integers<npy_longlong>(p, stride, n, o, name); break;
      case NPY_ULONGLONG: ok = copy_integers<npy_ulonglong>(p, stride, n, o, name); break;
      case NPY_FLOAT: ok = copy_floats<float>(p, stride, n, o, name); break;
      case NPY_DOUBLE: ok = copy_floats<double>(p, stride, n, o, name); break;
      case NPY_LONGDOUBLE: ok = copy_floats<long double>(p, stride, n, o, name); break;
      case NPY_HALF: {
        PyArrayObject *f = reinterpret_cast<PyArrayObject *>(
            PyArray_FromAny(reinterpret_cast<PyObject *>(native),
                            PyArray_DescrFromType(NPY_DOUBLE), 1, 1, NPY_ARRAY_FORCECAST, nullptr));
        ok = f != nullptr &&
             copy_floats<double>(PyArray_BYTES(f), PyArray_STRIDE(f, 0), n, o, name);
        Py_XDECREF(f);
        break;
      }
      default:
        arg_type_error(name, "'%s' must hold whole numbers, not values of dtype %S", name,
                       reinterpret_cast<PyObject *>(descr));
        ok = false;
    }
  }
  if (native != a) Py_DECREF(native);
  return ok;
}

// Any argument given as a list of positions, copied into out.
bool to_positions(PyObject *obj, const char *name, Buffer *out, bool as_array) {
  if (obj == Py_None) return allocate(out, 0, as_array, name);
  if (PyList_Check(obj) || PyTuple_Check(obj)) {
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(obj);
    if (!allocate(out, n, as_array, name)) return false;
    PyObject **items = PySequence_Fast_ITEMS(obj);
    int32_t *o = out->data;
    for (Py_ssize_t i = 0; i < n; ++i) {
      PyObject *item = items[i];
      if (PyLong_CheckExact(item)) {
        int overflow = 0;
        const long long v = PyLong_AsLongLongAndOverflow(item, &overflow);
        if (!overflow && v >= INT32_MIN && v <= INT32_MAX) {
          o[i] = static_cast<int32_t>(v);
          continue;
        }
      }
      // The slow road may run Python code (an __index__ of the caller's
      // own), which could change the list: the item is held meanwhile, and
      // the list read again afterwards.
      Py_INCREF(item);
      const bool ok = item_position(item, name, i, o + i);
      Py_DECREF(item);
      if (!ok) return false;
      if (PySequence_Fast_GET_SIZE(obj) != n) {
        arg_value_error(name, "'%s' changed its length while it was read", name);
        return false;
      }
      items = PySequence_Fast_ITEMS(obj);
    }
    return true;
  }
  if (PyArray_CheckExact(obj))
    return array_positions(reinterpret_cast<PyArrayObject *>(obj), name, out, as_array);
  if (PyArray_Check(obj)) {
    // A masked array holds values under its mask that are not positions;
    // scoring them would be scoring what the caller left out.
    if (PyObject_HasAttrString(obj, "mask")) {
      PyObject *mask = PyObject_GetAttrString(obj, "mask");
      PyObject *any = mask ? PyObject_CallMethod(mask, "any", nullptr) : nullptr;
      Py_XDECREF(mask);
      const int masked = any ? PyObject_IsTrue(any) : -1;
      Py_XDECREF(any);
      if (masked < 0) return false;
      if (masked) {
        arg_value_error(name,
                        "'%s' has masked values; give the positions alone (x.compressed())", name);
        return false;
      }
    }
    return array_positions(reinterpret_cast<PyArrayObject *>(obj), name, out, as_array);
  }
  if (PyUnicode_Check(obj) || PyBytes_Check(obj) || PyByteArray_Check(obj)) {
    arg_type_error(name, "'%s' must be a sequence of whole numbers, not a %s", name,
                   Py_TYPE(obj)->tp_name);
    return false;
  }
  if (PyLong_Check(obj) || PyFloat_Check(obj) || PyArray_IsScalar(obj, Generic)) {
    arg_type_error(name,
                   "'%s' must be a sequence of positions, not a single %s; give [x] for one position",
                   name, Py_TYPE(obj)->tp_name);
    return false;
  }
  if (PyDict_Check(obj) || PyAnySet_Check(obj)) {
    arg_type_error(name,
                   "'%s' must be an ordered sequence of whole numbers (a list, a tuple or an array), not a %s",
                   name, Py_TYPE(obj)->tp_name);
    return false;
  }
  // Anything else numpy can read as an array (a pandas Series, a range,
  // array.array, memoryview ...).
  PyObject *a = PyArray_FromAny(obj, nullptr, 0, 0, 0, nullptr);
  if (a == nullptr || PyArray_NDIM(reinterpret_cast<PyArrayObject *>(a)) == 0 ||
      (PyArray_DESCR(reinterpret_cast<PyArrayObject *>(a))->kind == 'O' &&
       !PySequence_Check(obj))) {
    PyErr_Clear();
    Py_XDECREF(a);
    arg_type_error(name,
                   "'%s' must be a sequence of whole numbers (a list, a tuple or an array), not %s",
                   name, Py_TYPE(obj)->tp_name);
    return false;
  }
  const bool ok = array_positions(reinterpret_cast<PyArrayObject *>(a), name, out, as_array);
  Py_DECREF(a);
  return ok;
}

// last_base: one whole number.
bool to_last_base(PyObject *obj, int32_t *out) {
  const char *name = "last_base";
  if (PyLong_CheckExact(obj)) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(obj, &overflow);
    if (v == -1 && PyErr_Occurred()) return false;
    if (!overflow && v >= INT32_MIN && v <= INT32_MAX) {
      *out = static_cast<int32_t>(v);
      return true;
    }
  }
  PyObject *item = obj;
  PyObject *held = nullptr;
  if (PyArray_Check(obj)) {
    PyArrayObject *a = reinterpret_cast<PyArrayObject *>(obj);
    if (PyArray_NDIM(a) != 0) {
      arg_type_error(name, "'last_base' must be a single whole number, not an array of size %zd",
                     static_cast<Py_ssize_t>(PyArray_SIZE(a)));
      return false;
    }
    held = PyArray_GETITEM(a, PyArray_BYTES(a));
    if (held == nullptr) return false;
    item = held;
  }
  bool ok = false;
  if (is_bool(item)) {
    arg_type_error(name, "'last_base' must be a single whole number, not a boolean (%R)", item);
  } else if (PyLong_Check(item) || PyArray_IsScalar(item, Integer)) {
    PyObject *index = PyNumber_Index(item);
    if (index != nullptr) {
      int overflow = 0;
      const long long v = PyLong_AsLongLongAndOverflow(index, &overflow);
      Py_DECREF(index);
      if (!(v == -1 && PyErr_Occurred())) {
        if (overflow || v < INT32_MIN || v > INT32_MAX) {
          arg_value_error(name,
                          "'last_base' must be a single whole number within the 32-bit range, -2147483648 to 2147483647, not %R",
                          item);
        } else {
          *out = static_cast<int32_t>(v);
          ok = true;
        }
      }
    }
  } else if (PyFloat_Check(item) || PyArray_IsScalar(item, Floating)) {
    const double v = PyFloat_AsDouble(item);
    if (!(v == -1.0 && PyErr_Occurred())) {
      if (std::isnan(v)) {
        arg_value_error(name, "'last_base' must be a single whole number, not NaN");
      } else if (std::isinf(v)) {
        arg_value_error(name, "'last_base' must be a single whole number, not %s", v > 0 ? "inf" : "-inf");
      } else if (v < kMin32 || v > kMax32) {
        arg_value_error(name,
                        "'last_base' must be a single whole number within the 32-bit range, -2147483648 to 2147483647, not %R",
                        item);
      } else if (v != std::trunc(v)) {
        arg_value_error(name, "'last_base' must be a single whole number, not a fraction (%R)", item);
      } else {
        *out = static_cast<int32_t>(v);
        ok = true;
      }
    }
  } else if (item == Py_None) {
    arg_type_error(name, "'last_base' must be a single whole number, not None");
  } else if (PyList_Check(item) || PyTuple_Check(item)) {
    arg_type_error(name, "'last_base' must be a single whole number, not a %s of length %zd",
                   Py_TYPE(item)->tp_name, PySequence_Fast_GET_SIZE(item));
  } else {
    arg_type_error(name, "'last_base' must be a single whole number, not a %s",
                   Py_TYPE(item)->tp_name);
  }
  Py_XDECREF(held);
  return ok;
}

// LSD radix sort of 32-bit signed positions. The keys are the values less
// the smallest, so that only the bits the range needs are sorted on, in as
// many passes of as wide a digit (up to 11 bits) as make the least work:
// a short list is not charged for counting buckets it cannot fill. A list
// already in order is left as it is. scratch holds n.
void radix_sort(int32_t *data, int32_t *scratch, size_t n) {
  if (n < 2) return;
  int32_t lo = data[0], hi = data[0];
  size_t descents = 0;
  for (size_t i = 1; i < n; ++i) {
    const int32_t v = data[i];
    descents += v < data[i - 1];
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
  }
  if (descents == 0) return;
  const uint32_t range = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo);
  int bits = 0;
  while (bits < 32 && (range >> bits) != 0) ++bits;
  int passes = (bits + 10) / 11;
  double best = -1;
  for (int p = passes; p <= bits; ++p) {
    const int w = (bits + p - 1) / p;
    const double work = p * (static_cast<double>(n) + static_cast<double>(1u << w));
    if (best < 0 || work < best) {
      best = work;
      passes = p;
    }
  }
  const int width = (bits + passes - 1) / passes;
  const uint32_t mask = (1u << width) - 1;
  uint32_t counts[1 << 11];
  uint32_t *a = reinterpret_cast<uint32_t *>(data);
  uint32_t *b = reinterpret_cast<uint32_t *>(scratch);
  const uint32_t base = static_cast<uint32_t>(lo);
  for (int pass = 0; pass < passes; ++pass) {
    const int shift = pass * width;
    std::memset(counts, 0, (size_t{mask} + 1) * sizeof counts[0]);
    for (size_t i = 0; i < n; ++i) ++counts[((a[i] - base) >> shift) & mask];
    uint32_t sum = 0;
    for (uint32_t d = 0; d <= mask; ++d) {
      const uint32_t k = counts[d];
      counts[d] = sum;
      sum += k;
    }
    for (size_t i = 0; i < n; ++i) b[counts[((a[i] - base) >> shift) & mask]++] = a[i];
    uint32_t *t = a;
    a = b;
    b = t;
  }
  if (a != reinterpret_cast<uint32_t *>(data)) std::memcpy(data, a, n * 4);
}

// Sorts both lists by radix sort when they are long enough to gain from it;
// without the scratch memory the core's qsort sorts them as it always does.
void presort(int32_t *breaks, size_t nb, int32_t *guess, size_t ng, Py_ssize_t above) {
  const size_t most = nb > ng ? nb : ng;
  if (most <= static_cast<size_t>(above)) return;
  int32_t small[1024];
  int32_t *scratch = most <= 1024 ? small : static_cast<int32_t *>(std::malloc(most * 4));
  if (scratch == nullptr) return;
  if (nb > static_cast<size_t>(above)) radix_sort(breaks, scratch, nb);
  if (ng > static_cast<size_t>(above)) radix_sort(guess, scratch, ng);
  if (scratch != small) std::free(scratch);
}

// The three arguments of a fast call, by position or keyword.
bool three_args(const char *fname, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames,
                PyObject **out) {
  static const char *const names[3] = {"breaks", "guess", "last_base"};
  if (nargs > 3) {
    PyErr_Format(PyExc_TypeError, "%s() takes 3 arguments (%zd given)", fname, nargs);
    return false;
  }
  out[0] = out[1] = out[2] = nullptr;
  for (Py_ssize_t i = 0; i < nargs; ++i) out[i] = args[i];
  if (kwnames != nullptr) {
    const Py_ssize_t nk = PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t k = 0; k < nk; ++k) {
      PyObject *key = PyTuple_GET_ITEM(kwnames, k);
      int at = -1;
      for (int j = 0; j < 3; ++j)
        if (PyUnicode_CompareWithASCIIString(key, names[j]) == 0) at = j;
      if (at < 0) {
        PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", fname, key);
        return false;
      }
      if (out[at] != nullptr) {
        PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'", fname,
                     names[at]);
        return false;
      }
      out[at] = args[nargs + k];
    }
  }
  for (int j = 0; j < 3; ++j) {
    if (out[j] == nullptr) {
      PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s' (pos %d)", fname,
                   names[j], j + 1);
      return false;
    }
  }
  return true;
}

void raise_position_error(int status, PyObject *breaks, PyObject *guess, int32_t last_base) {
  if (position_error == nullptr) {
    static const char *const texts[5] = {"", "guess out of range", "duplicate guess",
                                         "break out of range", "duplicate break"};
    PyErr_SetString(PyExc_ValueError, texts[status]);
    return;
  }
  PyObject *exc = PyObject_CallFunction(position_error, "iOOi", status, breaks, guess,
                                        static_cast<int>(last_base));
  if (exc == nullptr) return;
  PyErr_SetObject(reinterpret_cast<PyObject *>(Py_TYPE(exc)), exc);
  Py_DECREF(exc);
}

PyObject *seam_loss(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames) {
  PyObject *a[3];
  if (!three_args("seam_loss", args, nargs, kwnames, a)) return nullptr;
  Buffer b, g;
  int32_t last = 0;
  if (!to_positions(a[0], "breaks", &b, false) || !to_positions(a[1], "guess", &g, false) ||
      !to_last_base(a[2], &last))
    return nullptr;
  double total;
  const int32_t nb = static_cast<int32_t>(b.n), ng = static_cast<int32_t>(g.n);
  const Py_ssize_t above = sort_above;   // read while the GIL is held
  if (b.n + g.n >= kReleaseFrom) {
    Py_BEGIN_ALLOW_THREADS
    presort(b.data, b.n, g.data, g.n, above);
    total = seamLoss(b.data, nb, g.data, ng, last);
    Py_END_ALLOW_THREADS
  } else {
    presort(b.data, b.n, g.data, g.n, above);
    total = seamLoss(b.data, nb, g.data, ng, last);
  }
  if (total >= 0) return PyFloat_FromDouble(total);
  if (total == SEAMLOSS_OUT_OF_MEMORY) {
    PyErr_Format(PyExc_MemoryError,
                 "out of memory for the scratch space of %d breaks and %d guesses", nb, ng);
    return nullptr;
  }
  raise_position_error(static_cast<int>(-total), a[0], a[1], last);
  return nullptr;
}

PyObject *new_doubles(Py_ssize_t n) {
  npy_intp dims[1] = {static_cast<npy_intp>(n)};
  return PyArray_SimpleNew(1, dims, NPY_FLOAT64);
}

PyObject *new_ints(Py_ssize_t n) {
  npy_intp dims[1] = {static_cast<npy_intp>(n)};
  return PyArray_SimpleNew(1, dims, NPY_INT32);
}

template <class T>
T *data_of(PyObject *a) {
  return static_cast<T *>(PyArray_DATA(reinterpret_cast<PyArrayObject *>(a)));
}

// The eight components as a tuple in the order of the package's result:
// breaks, guess, false_positive, false_negative, imprecision,
// guess_unidentified, left, right.
PyObject *error_details(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames) {
  PyObject *a[3];
  if (!three_args("error_details", args, nargs, kwnames, a)) return nullptr;
  Buffer b, g;
  int32_t last = 0;
  if (!to_positions(a[0], "breaks", &b, true) || !to_positions(a[1], "guess", &g, true) ||
      !to_last_base(a[2], &last))
    return nullptr;
  PyObject *result = PyTuple_New(8);
  if (result == nullptr) return nullptr;
  PyObject *fp = new_doubles(b.n), *fn = new_doubles(b.n), *im = new_doubles(b.n),
           *gu = new_doubles(g.n), *left = new_ints(b.n), *right = new_ints(b.n);
  // The tuple owns every array from here, and frees them on failure.
  PyTuple_SET_ITEM(result, 2, fp);
  PyTuple_SET_ITEM(result, 3, fn);
  PyTuple_SET_ITEM(result, 4, im);
  PyTuple_SET_ITEM(result, 5, gu);
  PyTuple_SET_ITEM(result, 6, left);
  PyTuple_SET_ITEM(result, 7, right);
  if (!fp || !fn || !im || !gu || !left || !right) {
    Py_DECREF(result);
    return nullptr;
  }
  const int32_t nb = static_cast<int32_t>(b.n), ng = static_cast<int32_t>(g.n);
  const Py_ssize_t above = sort_above;   // read while the GIL is held
  int status;
  auto run = [&]() {
    return errorDetails(b.data, nb, data_of<int32_t>(left), data_of<int32_t>(right),
                        data_of<double>(fp), data_of<double>(fn), data_of<double>(im), g.data, ng,
                        data_of<double>(gu), last);
  };
  if (b.n + g.n >= kReleaseFrom) {
    Py_BEGIN_ALLOW_THREADS
    presort(b.data, b.n, g.data, g.n, above);
    status = run();
    Py_END_ALLOW_THREADS
  } else {
    presort(b.data, b.n, g.data, g.n, above);
    status = run();
  }
  if (status != SEAMLOSS_OK) {
    Py_DECREF(result);
    raise_position_error(status, a[0], a[1], last);
    return nullptr;
  }
  PyTuple_SET_ITEM(result, 0, reinterpret_cast<PyObject *>(b.array));
  PyTuple_SET_ITEM(result, 1, reinterpret_cast<PyObject *>(g.array));
  b.array = g.array = nullptr;
  return result;
}

// positions(x, name): x checked and copied as an int32 array in its own
// order, with the errors of the scoring functions for argument `name`.
PyObject *positions(PyObject *, PyObject *args) {
  PyObject *obj;
  const char *name;
  if (!PyArg_ParseTuple(args, "Os:positions", &obj, &name)) return nullptr;
  Buffer b;
  if (!to_positions(obj, name, &b, true)) return nullptr;
  PyObject *out = reinterpret_cast<PyObject *>(b.array);
  b.array = nullptr;
  return out;
}

PyObject *last_base(PyObject *, PyObject *obj) {
  int32_t last;
  if (!to_last_base(obj, &last)) return nullptr;
  return PyLong_FromLong(last);
}

// score_batch(b_pos, b_start, g_pos, g_start, sc_seq, last_base): many
// scorings of checked, sorted positions. Sequence s owns
// b_pos[b_start[s]:b_start[s + 1]], scoring r the guesses
// g_pos[g_start[r]:g_start[r + 1]] and the sequence sc_seq[r]. Returns per
// scoring the false positives, false negatives, imprecisions (summed as R's
// sum() adds them, in extended precision) and unidentified guesses, and the
// total added as seamLoss adds it. All arrays must be C-contiguous: int32
// positions and sequences, int64 starts.
PyObject *score_batch(PyObject *, PyObject *args) {
  PyArrayObject *bp, *bs, *gp, *gs, *sq, *lb;
  if (!PyArg_ParseTuple(args, "O!O!O!O!O!O!:score_batch", &PyArray_Type, &bp, &PyArray_Type, &bs,
                        &PyArray_Type, &gp, &PyArray_Type, &gs, &PyArray_Type, &sq, &PyArray_Type,
                        &lb))
    return nullptr;
  PyArrayObject *all[6] = {bp, bs, gp, gs, sq, lb};
  const int types[6] = {NPY_INT32, NPY_INT64, NPY_INT32, NPY_INT64, NPY_INT32, NPY_INT32};
  for (int k = 0; k < 6; ++k) {
    if (PyArray_NDIM(all[k]) != 1 || PyArray_TYPE(all[k]) != types[k] ||
        !PyArray_IS_C_CONTIGUOUS(all[k])) {
      PyErr_Format(PyExc_TypeError, "score_batch: argument %d has the wrong dtype or layout", k + 1);
      return nullptr;
    }
  }
  const npy_intp n_seq = PyArray_DIM(lb, 0), n_sc = PyArray_DIM(sq, 0);
  if (PyArray_DIM(bs, 0) != n_seq + 1 || PyArray_DIM(gs, 0) != n_sc + 1) {
    PyErr_SetString(PyExc_ValueError, "score_batch: the start arrays have the wrong length");
    return nullptr;
  }
  const int32_t *b_pos = static_cast<int32_t *>(PyArray_DATA(bp));
  const int64_t *b_start = static_cast<int64_t *>(PyArray_DATA(bs));
  const int32_t *g_pos = static_cast<int32_t *>(PyArray_DATA(gp));
  const int64_t *g_start = static_cast<int64_t *>(PyArray_DATA(gs));
  const int32_t *sc_seq = static_cast<int32_t *>(PyArray_DATA(sq));
  const int32_t *last = static_cast<int32_t *>(PyArray_DATA(lb));
  int64_t most_b = 0, most_g = 0;
  if (b_start[0] != 0 || g_start[0] != 0) {
    PyErr_SetString(PyExc_ValueError, "score_batch: the starts must begin at 0");
    return nullptr;
  }
  for (npy_intp s = 0; s < n_seq; ++s) {
    const int64_t k = b_start[s + 1] - b_start[s];
    if (k < 0 || k > INT32_MAX) {
      PyErr_SetString(PyExc_ValueError, "score_batch: the break starts must not decrease");
      return nullptr;
    }
    if (k > most_b) most_b = k;
  }
  for (npy_intp r = 0; r < n_sc; ++r) {
    if (sc_seq[r] < 0 || sc_seq[r] >= n_seq) {
      PyErr_SetString(PyExc_ValueError, "score_batch: a scoring names no sequence");
      return nullptr;
    }
    const int64_t k = g_start[r + 1] - g_start[r];
    if (k < 0 || k > INT32_MAX) {
      PyErr_SetString(PyExc_ValueError, "score_batch: the guess starts must not decrease");
      return nullptr;
    }
    if (k > most_g) most_g = k;
  }
  if (b_start[n_seq] > PyArray_DIM(bp, 0) || g_start[n_sc] > PyArray_DIM(gp, 0)) {
    PyErr_SetString(PyExc_ValueError, "score_batch: the starts pass the end of the positions");
    return nullptr;
  }
  PyObject *out = PyTuple_New(5);
  if (out == nullptr) return nullptr;
  PyObject *cols[5];
  for (int k = 0; k < 5; ++k) {
    cols[k] = new_doubles(n_sc);
    if (cols[k] == nullptr) {
      Py_DECREF(out);
      return nullptr;
    }
    PyTuple_SET_ITEM(out, k, cols[k]);
  }
  double *fp_out = data_of<double>(cols[0]), *fn_out = data_of<double>(cols[1]),
         *im_out = data_of<double>(cols[2]), *gu_out = data_of<double>(cols[3]),
         *total_out = data_of<double>(cols[4]);
  // Scratch for one scoring: its copies (the core sorts in place) and its
  // components.
  const size_t nbmax = static_cast<size_t>(most_b), ngmax = static_cast<size_t>(most_g);
  void *scratch = PyMem_RawMalloc((nbmax + ngmax) * 4 + nbmax * (8 * 3 + 4 * 2) + ngmax * 8 + 8);
  if (scratch == nullptr) {
    Py_DECREF(out);
    return PyErr_NoMemory();
  }
  double *fp = static_cast<double *>(scratch);
  double *fn = fp + nbmax;
  double *im = fn + nbmax;
  double *gu = im + nbmax;
  int32_t *left = reinterpret_cast<int32_t *>(gu + ngmax);
  int32_t *right = left + nbmax;
  int32_t *bc = right + nbmax;
  int32_t *gc = bc + nbmax;
  int failed = 0;
  Py_BEGIN_ALLOW_THREADS
  for (npy_intp r = 0; r < n_sc && !failed; ++r) {
    const int32_t s = sc_seq[r];
    const int32_t nb = static_cast<int32_t>(b_start[s + 1] - b_start[s]);
    const int32_t ng = static_cast<int32_t>(g_start[r + 1] - g_start[r]);
    std::memcpy(bc, b_pos + b_start[s], static_cast<size_t>(nb) * 4);
    std::memcpy(gc, g_pos + g_start[r], static_cast<size_t>(ng) * 4);
    const int status = errorDetails(bc, nb, left, right, fp, fn, im, gc, ng, gu, last[s]);
    if (status != SEAMLOSS_OK) {
      failed = status;
      break;
    }
    double sfp = 0.0, sfn = 0.0, sgu = 0.0, total = 0.0;
    long double sim = 0.0L;
    for (int32_t k = 0; k < nb; ++k) {
      sfp += fp[k];
      sfn += fn[k];
      sim += im[k];
      total += (fp[k] + fn[k]) + im[k];
    }
    for (int32_t i = 0; i < ng; ++i) {
      sgu += gu[i];
      total += gu[i];
    }
    fp_out[r] = sfp;
    fn_out[r] = sfn;
    im_out[r] = static_cast<double>(sim);
    gu_out[r] = sgu;
    total_out[r] = total;
  }
  Py_END_ALLOW_THREADS
  PyMem_RawFree(scratch);
  if (failed) {
    Py_DECREF(out);
    PyErr_Format(PyExc_RuntimeError, "score_batch: the scoring refused checked positions (status %d)",
                 failed);
    return nullptr;
  }
  return out;
}

PyObject *set_sort_above(PyObject *, PyObject *arg) {
  const Py_ssize_t v = PyLong_AsSsize_t(arg);
  if (v == -1 && PyErr_Occurred()) return nullptr;
  const Py_ssize_t old = sort_above;
  sort_above = v < 0 ? 0 : v;
  return PyLong_FromSsize_t(old);
}

PyObject *call_floor(PyObject *, PyObject *const *, Py_ssize_t, PyObject *) {
  return PyFloat_FromDouble(0.0);
}

PyObject *register_errors(PyObject *, PyObject *args) {
  PyObject *t, *v, *p;
  if (!PyArg_ParseTuple(args, "OOO:_register", &t, &v, &p)) return nullptr;
  Py_INCREF(t);
  Py_INCREF(v);
  Py_INCREF(p);
  Py_XSETREF(type_error, t);
  Py_XSETREF(value_error, v);
  Py_XSETREF(position_error, p);
  Py_RETURN_NONE;
}

PyMethodDef methods[] = {
    {"seam_loss", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(seam_loss)),
     METH_FASTCALL | METH_KEYWORDS,
     "seam_loss(breaks, guess, last_base)\n--\n\nThe total error (see seamloss.seam_loss)."},
    {"error_details", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(error_details)),
     METH_FASTCALL | METH_KEYWORDS,
     "error_details(breaks, guess, last_base)\n--\n\nThe eight components as a tuple."},
    {"positions", positions, METH_VARARGS,
     "positions(x, name)\n--\n\nx checked and copied as an int32 array, in its own order."},
    {"last_base", last_base, METH_O, "last_base(x)\n--\n\nx checked as one whole number."},
    {"score_batch", score_batch, METH_VARARGS,
     "score_batch(b_pos, b_start, g_pos, g_start, sc_seq, last_base)\n--\n\n"
     "Many scorings of checked, sorted positions."},
    {"_set_sort_above", set_sort_above, METH_O,
     "_set_sort_above(n)\n--\n\nSets the length above which lists are radix sorted first; "
     "returns the old one (for the benchmarks)."},
    {"_call_floor", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(call_floor)),
     METH_FASTCALL | METH_KEYWORDS,
     "_call_floor(*args)\n--\n\nReturns 0.0 and does nothing: the cost of a bare call (for the "
     "benchmarks)."},
    {"_register", register_errors, METH_VARARGS,
     "_register(type_error, value_error, position_error)\n--\n\nThe package's error classes."},
    {nullptr, nullptr, 0, nullptr}};

PyModuleDef module = {PyModuleDef_HEAD_INIT, "_core",
                      "The seamLoss scoring core, compiled for Python.", -1, methods,
                      nullptr, nullptr, nullptr, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit__core(void) {
  import_array();
  PyObject *m = PyModule_Create(&module);
  if (m == nullptr) return nullptr;
  if (PyModule_AddIntConstant(m, "RELEASE_GIL_FROM", kReleaseFrom) < 0) {
    Py_DECREF(m);
    return nullptr;
  }
  return m;
}
