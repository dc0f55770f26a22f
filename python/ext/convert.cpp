// Python's position lists taken apart: lists, tuples, numpy arrays of any
// integer or float dtype, None, and anything else numpy reads as one
// dimension, checked and copied into 32-bit positions; the caller's objects
// are only read. Argument errors are raised with the classes that the Python
// package registers (see _register in entries.cpp), so that every error the
// package raises is one of its own.
#define NO_IMPORT_ARRAY
#include "core.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace seamloss_py {

// Null until classes are registered. The helpers below read type_error and value_error at the
// moment of raising, so a registration takes effect from the next error on.
PyObject *type_error = nullptr;
PyObject *value_error = nullptr;
PyObject *position_error = nullptr;

namespace {

// Raises cls(message, argument), or the built-in fallback with the message
// alone before the package has registered its classes. Steals message.
void raise_with(PyObject *cls, PyObject *fallback, const char *argument, PyObject *message) {
  // A null message means that building it failed and Python's own error is already set; that error
  // is left in place.
  if (message == nullptr) return;
  if (cls == nullptr) {
    PyErr_SetObject(fallback, message);
    Py_DECREF(message);
    return;
  }
  // The class is called with the message and the argument's name. If that call fails, its own
  // exception is what the caller sees.
  PyObject *exc = PyObject_CallFunction(cls, "Os", message, argument);
  Py_DECREF(message);
  if (exc == nullptr) return;
  PyErr_SetObject(reinterpret_cast<PyObject *>(Py_TYPE(exc)), exc);
  Py_DECREF(exc);
}

// For input of the wrong kind: booleans, strings, a single number where a list is due. If
// formatting fails, raise_with gets null and keeps the formatting error.
template <class... Args>
void arg_type_error(const char *argument, const char *fmt, Args... args) {
  raise_with(type_error, PyExc_TypeError, argument, PyUnicode_FromFormat(fmt, args...));
}

// For input of an acceptable kind whose value or shape will not do: NaN, fractions, numbers beyond
// 32 bits, masked values, too many dimensions.
template <class... Args>
void arg_value_error(const char *argument, const char *fmt, Args... args) {
  raise_with(value_error, PyExc_ValueError, argument, PyUnicode_FromFormat(fmt, args...));
}

// A short description of a value for messages: its repr, cut short.
PyObject *shown(PyObject *v) {
  // The repr may run the caller's Python code and may fail; that failure is swallowed and "?"
  // stands in, so that the real complaint still gets raised.
  PyObject *r = PyObject_Repr(v);
  if (r == nullptr) {
    PyErr_Clear();
    return PyUnicode_FromString("?");
  }
  // A repr of 40 characters is kept whole; one of 41 becomes its first 37 plus three dots, 40
  // again.
  if (PyUnicode_GetLength(r) > 40) {
    PyObject *cut = PyUnicode_Substring(r, 0, 37);
    Py_DECREF(r);
    if (cut == nullptr) return nullptr;
    r = PyUnicode_FromFormat("%U...", cut);
    Py_DECREF(cut);
  }
  return r;
}

// Both limits are exact as doubles, so comparing against them loses nothing.
constexpr double kMin32 = -2147483648.0;
constexpr double kMax32 = 2147483647.0;

// One floating-point position: whole, finite, within 32 bits.
bool float_position(double v, const char *name, Py_ssize_t i, int32_t *out) {
  // NaN must go first: it compares false with both limits and so would slip through the range
  // test.
  if (std::isnan(v)) {
    arg_value_error(name, "'%s' must be whole numbers, not NaN: %s[%zd] is nan", name, name, i);
    return false;
  }
  if (std::isinf(v)) {
    arg_value_error(name, "'%s' must be finite whole numbers: %s[%zd] is %s", name, name, i,
                    v > 0 ? "inf" : "-inf");
    return false;
  }
  // The range is tested before the fraction, so 2147483647.5 is reported as out of range, not as a
  // fraction. It also has to precede the cast, which is undefined for a double that int32_t cannot
  // hold.
  if (v < kMin32 || v > kMax32) {
    // PyUnicode_FromFormat has no conversion for doubles, so the value goes through a Python float
    // and its repr.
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
  // 12.0 passes and is stored as 12; 12.5 differs from its truncation, 12.0, and is refused.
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

// Takes the two results of PyLong_AsLongLongAndOverflow. On overflow v is -1, which would pass as
// a position, so the flag has to be looked at as well. The item itself serves only the message.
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

// Python's bool is a subclass of int, whereas numpy's boolean scalar is not, so both need a test.
// Callers must ask this before PyLong_Check, or True would be read as position 1.
bool is_bool(PyObject *o) { return PyBool_Check(o) || PyArray_IsScalar(o, Bool); }

// One element of a list, a tuple or an object array.
bool item_position(PyObject *item, const char *name, Py_ssize_t i, int32_t *out) {
  // Exact ints come first as the common case. True and False are not exact ints, so they still
  // reach the boolean test below.
  if (PyLong_CheckExact(item)) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(item, &overflow);
    // -1 is both a legal value and the error return; only a pending exception tells them apart. A
    // number too large sets overflow and no exception.
    if (v == -1 && PyErr_Occurred()) return false;
    return int_position(v, overflow, item, name, i, out);
  }
  // Includes subclasses of float, numpy's float64 scalar among them. The other numpy float scalars
  // are taken further down.
  if (PyFloat_Check(item)) return float_position(PyFloat_AS_DOUBLE(item), name, i, out);
  if (is_bool(item)) {
    arg_type_error(name, "'%s' must hold whole numbers, not booleans: %s[%zd] is %R", name, name,
                   i, item);
    return false;
  }
  // Subclasses of int and numpy integer scalars are first turned into a Python int, and then meet
  // the same range test as plain ones.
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
  // A nested sequence such as [[1, 2]] most likely means a list of too many dimensions, so the
  // message gets a hint at its end.
  const char *hint = (PyList_Check(item) || PyTuple_Check(item) || PyArray_Check(item))
                         ? " ('%s' must be one-dimensional)" : "";
  PyObject *m = PyUnicode_FromFormat(
      "'%s' must hold whole numbers, not %s: %s[%zd] is %U", name, Py_TYPE(item)->tp_name, name,
      i, r);
  Py_DECREF(r);
  // The hint is appended by making a new string. If either step fails, m becomes null and
  // raise_with leaves the pending error standing.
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
// copy that error_details returns), else raw memory.
bool allocate(Buffer *b, Py_ssize_t n, bool as_array, const char *name) {
  // Gives b room for n positions. On failure it returns false with a Python exception set. The
  // elements are not initialised; the caller has to fill all n.
  b->n = n;
  // List sizes are passed on as 32-bit counts, so a longer list is refused before any memory is
  // asked for.
  if (n > INT32_MAX) {
    arg_value_error(name, "'%s' has %zd positions; one call takes at most 2147483647", name, n);
    return false;
  }
  // The numpy array owns the memory here and data merely points into it, so own is not set on this
  // path.
  if (as_array) {
    npy_intp dims[1] = {static_cast<npy_intp>(n)};
    b->array = reinterpret_cast<PyArrayObject *>(PyArray_SimpleNew(1, dims, NPY_INT32));
    if (b->array == nullptr) return false;
    b->data = static_cast<int32_t *>(PyArray_DATA(b->array));
    return true;
  }
  // Four bytes per position, and one byte for an empty list, so that data is not null even when n
  // is 0.
  b->data = static_cast<int32_t *>(PyMem_RawMalloc(n > 0 ? static_cast<size_t>(n) * 4 : 1));
  if (b->data == nullptr) {
    // The raw allocator sets no Python exception itself.
    PyErr_NoMemory();
    return false;
  }
  // Set only once the memory exists; it marks data as raw memory that is the buffer's to free.
  b->own = true;
  return true;
}

template <class T>
bool copy_integers(const char *p, npy_intp stride, npy_intp n, int32_t *out, const char *name) {
  // Walks by the array's own stride in bytes, which may be larger than an element (a[::2]) or
  // negative (a[::-1]); p starts at element 0 in either case.
  for (npy_intp i = 0; i < n; ++i, p += stride) {
    T v;
    // An element may lie at an address not aligned for T, so it is copied out rather than read
    // through a cast pointer.
    std::memcpy(&v, p, sizeof v);
    // Types whose values all fit in int32_t (8 and 16 bits, and signed 32 bits) compile without
    // any range test.
    if constexpr (sizeof(T) > 4 || (sizeof(T) == 4 && !std::numeric_limits<T>::is_signed)) {
      // Only a signed type can lie below the range. For an unsigned type low is false, and the
      // upper test alone catches, say, 3000000000 in a uint32 array.
      const bool low = std::numeric_limits<T>::is_signed && static_cast<long long>(v) < INT32_MIN;
      if (low || v > static_cast<T>(INT32_MAX)) {
        // A Python int carries the value into the message, by way of the signed or unsigned
        // constructor, so that large uint64 values are not shown as negative.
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
    // Range, NaN, infinity and fractions are judged on the value as a double, which holds float
    // and double exactly.
    if (!float_position(static_cast<double>(v), name, static_cast<Py_ssize_t>(i), out + i))
      return false;
    // A long double fraction that rounds to a whole double is still a fraction.
    if constexpr (sizeof(T) > sizeof(double)) {
      // For example, 5 + 2^-60 in an 80-bit long double becomes 5.0 as a double and passes as 5;
      // comparing 5 with the original value shows the difference.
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
  // The letters are numpy's dtype kind codes. The integer and float kinds have no case here, since
  // array_positions accepts them before asking for a description.
  switch (kind) {
    case 'b': return "booleans";
    case 'c': return "complex numbers";
    case 'S': case 'U': return "strings";
    case 'M': return "dates";
    case 'm': return "time spans";
    default: return "values of that dtype";
  }
}

// True when x (an array or a numpy masked array) has a masked value; -1 on
// an error of its own.
int has_masked(PyObject *x) {
  // A plain ndarray cannot carry a mask, and an array subclass without a mask attribute has none
  // to look at; both count as unmasked.
  if (PyArray_CheckExact(x) || !PyObject_HasAttrString(x, "mask")) return 0;
  PyObject *mask = PyObject_GetAttrString(x, "mask");
  PyObject *any = mask ? PyObject_CallMethod(mask, "any", nullptr) : nullptr;
  Py_XDECREF(mask);
  // The value -1 covers a failed lookup, a failed any() call and a failed truth test alike, each
  // with its exception pending.
  const int masked = any ? PyObject_IsTrue(any) : -1;
  Py_XDECREF(any);
  return masked;
}

// The positions of a one-dimensional numpy array.
bool array_positions(PyArrayObject *a, const char *name, Buffer *out, bool as_array) {
  // Checks dimensions, then dtype kind, then copies element by element. On false an exception is
  // set, and out may already be allocated and partly filled.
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
  // Object arrays hold arbitrary Python objects, so each element goes through the same checks as a
  // list item.
  if (kind == 'O') {
    if (!allocate(out, n, as_array, name)) return false;
    const char *p = PyArray_BYTES(a);
    const npy_intp stride = PyArray_STRIDE(a, 0);
    for (npy_intp i = 0; i < n; ++i, p += stride) {
      PyObject *item;
      std::memcpy(&item, p, sizeof item);
      // An empty slot in an object array is read as None, which item_position then refuses with a
      // proper message.
      if (item == nullptr) item = Py_None;
      // Checking the item can run Python code that replaces it in the array, so a reference is
      // held until the check is over.
      Py_INCREF(item);
      const bool ok = item_position(item, name, static_cast<Py_ssize_t>(i), out->data + i);
      Py_DECREF(item);
      if (!ok) return false;
    }
    return true;
  }
  // Booleans have a kind of their own, 'b', and are refused here just as single ones are in lists.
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
    // PyArray_FromAny takes over the reference to nd_descr, even on failure, so it is not released
    // here.
    native = reinterpret_cast<PyArrayObject *>(
        PyArray_FromAny(reinterpret_cast<PyObject *>(a), nd_descr, 1, 1, NPY_ARRAY_FORCECAST, nullptr));
    if (native == nullptr) return false;
  }
  // A failure from here on must not return early: a native copy, if one was made, is released at
  // the end.
  bool ok = allocate(out, n, as_array, name);
  if (ok) {
    const char *p = PyArray_BYTES(native);
    const npy_intp stride = PyArray_STRIDE(native, 0);
    int32_t *o = out->data;
    // The cases go by C type rather than by width: long is 4 bytes on some platforms and 8 on
    // others, and copy_integers decides from sizeof whether a range test is needed.
    switch (PyArray_TYPE(native)) {
      case NPY_BYTE: ok = copy_integers<int8_t>(p, stride, n, o, name); break;
      case NPY_UBYTE: ok = copy_integers<uint8_t>(p, stride, n, o, name); break;
      case NPY_SHORT: ok = copy_integers<int16_t>(p, stride, n, o, name); break;
      case NPY_USHORT: ok = copy_integers<uint16_t>(p, stride, n, o, name); break;
      case NPY_INT:
        // A contiguous int32 array already has the layout of the output and needs no range test,
        // so one block copy does; other strides take the loop.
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
      // C++ has no matching built-in type here, so numpy widens half floats to double, which is
      // exact. The descriptor's reference is again taken over by PyArray_FromAny.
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
  // Only the byte-order copy belongs to this function; a itself is the caller's.
  if (native != a) Py_DECREF(native);
  return ok;
}

}  // namespace

// The order of the tests matters: lists, tuples and arrays are read directly, then known mistakes
// get messages of their own, and only what remains is left to numpy. On false a Python exception
// is set.
bool to_positions(PyObject *obj, const char *name, Buffer *out, bool as_array) {
  // None counts as an empty list of positions.
  if (obj == Py_None) return allocate(out, 0, as_array, name);
  if (PyList_Check(obj) || PyTuple_Check(obj)) {
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(obj);
    if (!allocate(out, n, as_array, name)) return false;
    PyObject **items = PySequence_Fast_ITEMS(obj);
    int32_t *o = out->data;
    for (Py_ssize_t i = 0; i < n; ++i) {
      PyObject *item = items[i];
      // Fast path: an exact int within range runs no Python code, so the item needs no reference
      // and the list cannot change. An int out of range falls through to item_position, which
      // words the error.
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
      // The buffer was sized for n items, so a list that shrank or grew cannot be read on.
      if (PySequence_Fast_GET_SIZE(obj) != n) {
        arg_value_error(name, "'%s' changed its length while it was read", name);
        return false;
      }
      // Even at the same length the list may have moved its storage, which would leave the old
      // pointer dangling.
      items = PySequence_Fast_ITEMS(obj);
    }
    return true;
  }
  if (PyArray_CheckExact(obj))
    return array_positions(reinterpret_cast<PyArrayObject *>(obj), name, out, as_array);
  // Only subclasses of ndarray get here, so the mask lookup costs plain arrays nothing.
  if (PyArray_Check(obj)) {
    // A masked array holds values under its mask that are not positions;
    // scoring them would be scoring what the caller left out.
    const int masked = has_masked(obj);
    if (masked < 0) return false;
    if (masked) {
      arg_value_error(name, "'%s' has masked values; give the positions alone (x.compressed())",
                      name);
      return false;
    }
    return array_positions(reinterpret_cast<PyArrayObject *>(obj), name, out, as_array);
  }
  // Has to come before the general numpy route: numpy reads a bytearray as an array of small
  // integers, so its bytes would be scored as positions.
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
  // Sets and dicts are refused by name, with a message that says what to pass instead; numpy would
  // only wrap one as a single object.
  if (PyDict_Check(obj) || PyAnySet_Check(obj)) {
    arg_type_error(name,
                   "'%s' must be an ordered sequence of whole numbers (a list, a tuple or an array), not a %s",
                   name, Py_TYPE(obj)->tp_name);
    return false;
  }
  // Anything else numpy can read as an array (a pandas Series, a range,
  // array.array, memoryview ...).
  PyObject *a = PyArray_FromAny(obj, nullptr, 0, 0, 0, nullptr);
  // Three outcomes are refused alike: numpy failed, it saw a single value, or it made an object
  // array from something that is not a sequence.
  if (a == nullptr || PyArray_NDIM(reinterpret_cast<PyArrayObject *>(a)) == 0 ||
      (PyArray_DESCR(reinterpret_cast<PyArrayObject *>(a))->kind == 'O' &&
       !PySequence_Check(obj))) {
    // Numpy's own exception, if there is one, is dropped so that the caller gets the package's
    // error class and wording.
    PyErr_Clear();
    Py_XDECREF(a);
    arg_type_error(name,
                   "'%s' must be a sequence of whole numbers (a list, a tuple or an array), not %s",
                   name, Py_TYPE(obj)->tp_name);
    return false;
  }
  // Nested input that numpy turned into two or more dimensions is refused in there, with its shape
  // in the message.
  const bool ok = array_positions(reinterpret_cast<PyArrayObject *>(a), name, out, as_array);
  Py_DECREF(a);
  return ok;
}

namespace {

// One whole number within 32 bits, any sign.
bool whole_last_base(PyObject *obj, int32_t *out) {
  // Zero and negative numbers pass here; to_last_base applies the lower limit afterwards,
  // whichever type the number came as.
  const char *name = "last_base";
  PyObject *item = obj;
  PyObject *held = nullptr;
  if (PyArray_Check(obj)) {
    PyArrayObject *a = reinterpret_cast<PyArrayObject *>(obj);
    // Only a 0-d array counts as a single number: np.array(40) is accepted, while np.array([40])
    // is refused as an array of size 1.
    if (PyArray_NDIM(a) != 0) {
      arg_type_error(name, "'last_base' must be a single whole number, not an array of size %zd",
                     static_cast<Py_ssize_t>(PyArray_SIZE(a)));
      return false;
    }
    // A masked scalar (np.ma.masked among them) holds a value that is not
    // the caller's: refused as masked positions are.
    const int masked = has_masked(obj);
    if (masked < 0) return false;
    if (masked) {
      arg_value_error(name, "'last_base' is masked; give the last base itself, a whole number");
      return false;
    }
    // Unpacks the 0-d array into a scalar object. This is a new reference, unlike obj, so held
    // remembers it for release at the end.
    held = PyArray_GETITEM(a, PyArray_BYTES(a));
    if (held == nullptr) return false;
    item = held;
  }
  bool ok = false;
  // Must precede the integer test, which would accept True as 1.
  if (is_bool(item)) {
    arg_type_error(name, "'last_base' must be a single whole number, not a boolean (%R)", item);
  } else if (PyLong_Check(item) || PyArray_IsScalar(item, Integer)) {
    PyObject *index = PyNumber_Index(item);
    if (index != nullptr) {
      int overflow = 0;
      const long long v = PyLong_AsLongLongAndOverflow(index, &overflow);
      Py_DECREF(index);
      // When the conversion itself raised, nothing more is done: ok stays false and that exception
      // stands.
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
    // Whole floats are welcome, so 40.0 gives 40. The tests run in the same order as in
    // float_position, and the cast is reached only by values that fit.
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
  // Released only after the branches above, since item may be this very object and the messages
  // print it.
  Py_XDECREF(held);
  return ok;
}

}  // namespace

bool to_last_base(PyObject *obj, int32_t *out) {
  // Fast path for a plain int from 1 to 2147483647. Zero, negative and oversized ints go on to the
  // checks below, which word the error.
  if (PyLong_CheckExact(obj)) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(obj, &overflow);
    if (v == -1 && PyErr_Occurred()) return false;
    if (!overflow && v >= 1 && v <= INT32_MAX) {
      *out = static_cast<int32_t>(v);
      return true;
    }
  }
  if (!whole_last_base(obj, out)) return false;
  // Valid positions run from 1 to last_base - 1, so 1 is the smallest value accepted, and it
  // leaves room for no position at all. The test also catches 0.0 and numpy zeros, converted by
  // now.
  if (*out < 1) {
    arg_value_error("last_base",
                    "'last_base' must be 1 or more (the index of the sequence's last base), not %d",
                    static_cast<int>(*out));
    return false;
  }
  return true;
}

}  // namespace seamloss_py
