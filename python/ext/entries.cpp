// seamloss._core: the scoring library for Python, its functions and its
// init.
//
// Each entry takes its arguments apart (convert.cpp), lets the scoring core
// sort and score the copies, and returns the total or every component as
// numpy arrays. A failed position check is handed to the package's Python
// code, which works out the offending element.
//
// Lists of more than 24 positions are radix sorted (sort.cpp) before the
// core's qsort sees them. Calls of 2048 positions or more release the GIL
// while they sort and score: the copies and the output arrays belong to this
// call alone until it returns.
#include "core.h"

#include "seamloss.h"

#include <cstdint>
#include <cstring>

namespace seamloss_py {
namespace {

// From this many positions in one call (both lists together) the GIL is
// released around the sort and the scoring. A smaller call takes tens of
// microseconds or less, and keeps it: handing the GIL over and taking it
// back, when other threads wait for it, can cost as much.
constexpr Py_ssize_t kReleaseFrom = 2048;

// Lists longer than this are radix sorted before the core's qsort (measured
// by bench/python_bench.py: below it, qsort alone is faster).
Py_ssize_t sort_above = 24;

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
}  // namespace seamloss_py


PyMODINIT_FUNC PyInit__core(void) {
  import_array();
  PyObject *m = PyModule_Create(&seamloss_py::module);
  if (m == nullptr) return nullptr;
  if (PyModule_AddIntConstant(m, "RELEASE_GIL_FROM", seamloss_py::kReleaseFrom) < 0) {
    Py_DECREF(m);
    return nullptr;
  }
  return m;
}
