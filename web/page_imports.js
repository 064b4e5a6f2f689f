// The one function the page gives the core: the data rows, a block at a
// time (see page_core.cpp). Declared here so that the link knows it.
mergeInto(LibraryManager.library, { rows: function () {} });
