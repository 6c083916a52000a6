// The save store's folder for a web build (platform/net/SaveStorage). The program's files live in
// memory; IndexedDB (IDBFS) keeps a copy of the data folder. The copy is read before the program starts,
// and written back after each save as one IndexedDB transaction, so a page closed during a write leaves
// the previous complete copy. A browser that refuses the storage leaves its reason in
// Module.qdrStorageRefused, and the store then reports that it keeps nothing.
(function () {
  // $HOME/.local/share: the store's default data directory under emscripten's environment.
  var root = "/home/web_user/.local/share";
  function describe(err) {
    if (err && err.target && err.target.error) {
      err = err.target.error;
    }
    return String(err && err.message ? err.message : err || "IndexedDB is unavailable");
  }
  Module["preRun"] = [].concat(Module["preRun"] || []);
  Module["preRun"].push(function () {
    try {
      // IDBFS aborts the program where there is no IndexedDB: asked here first.
      if (typeof indexedDB === "undefined" || !indexedDB) {
        Module["qdrStorageRefused"] = "IndexedDB is unavailable";
        return;
      }
      FS.mkdirTree(root);
      FS.mount(IDBFS, {}, root);
    } catch (e) {
      Module["qdrStorageRefused"] = describe(e);
      return;
    }
    addRunDependency("qdr-storage");
    FS.syncfs(true, function (err) {
      if (err) {
        Module["qdrStorageRefused"] = describe(err);
      }
      removeRunDependency("qdr-storage");
    });
  });

  // One write at a time: a save made during a write is written after it, so the last one wins.
  var writing = false;
  var again = false;
  var told = false;
  Module["qdrPersist"] = function () {
    if (Module["qdrStorageRefused"]) {
      return;
    }
    if (writing) {
      again = true;
      return;
    }
    writing = true;
    FS.syncfs(false, function (err) {
      writing = false;
      if (err && !told) {
        told = true;
        console.warn("SharedObject: the browser's storage did not take the save: " + describe(err));
      }
      if (again) {
        again = false;
        Module["qdrPersist"]();
      }
    });
  };
})();
