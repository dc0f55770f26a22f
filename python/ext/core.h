// seamloss._core, shared by its three parts: convert.cpp (Python's position
// lists and last bases checked and copied into 32-bit positions), sort.cpp
// (the radix sort that runs before the core's qsort) and entries.cpp (the
// module's functions and its init).
//
// The extension is three translation units: numpy's C API table is defined
// in entries.cpp, which imports it, and declared in the others
// (NO_IMPORT_ARRAY before this header).
#ifndef SEAMLOSS_PY_CORE_H
#define SEAMLOSS_PY_CORE_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#define PY_ARRAY_UNIQUE_SYMBOL seamloss_core_ARRAY_API
#include <numpy/arrayobject.h>

#include <cstddef>
#include <cstdint>

namespace seamloss_py {

// The classes of the package's errors, registered by seamloss/_errors.py
// (defined in convert.cpp).
extern PyObject *type_error;       // ArgumentTypeError(message, argument)
extern PyObject *value_error;      // ArgumentValueError(message, argument)
extern PyObject *position_error;   // callable(status, breaks, guess, last_base) -> exception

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

// Any argument given as a list of positions, checked and copied into out (a
// new int32 numpy array when as_array is set); false with the package's
// error set when it is not one.
bool to_positions(PyObject *obj, const char *name, Buffer *out, bool as_array);

// last_base: one whole number of 1 or more.
bool to_last_base(PyObject *obj, int32_t *out);

// Sorts both lists by radix sort when one is longer than `above`; without
// the scratch memory the core's qsort sorts them as it always does.
void presort(int32_t *breaks, size_t nb, int32_t *guess, size_t ng, Py_ssize_t above);

}  // namespace seamloss_py

#endif
