// The page's storage (linked before the program, --pre-js): before the program starts, the
// content package (app.data, made by cmake/pack-content.py) is downloaded and the saved files are
// read from the browser's IndexedDB; both are handed to the program as packages of the same
// format (platform/io/FilesWeb.cpp takes them at its first file call). The program hands back
// each saved file it has written or deleted (put, remove), then asks for them to be stored
// (commit): one IndexedDB transaction at a time, the changes made meanwhile in the next.
//
// The saved files are records keyed by their path ("/persistent/save.dat") with the bytes in
// `contents`, in the store "FILE_DATA" of the database "/persistent" (version 21, with an index
// on `timestamp`): the layout earlier versions of the page stored them in, so that what they
// saved is read.
Module.preRun = [].concat(Module.preRun || [], function () {
  const kDatabase = '/persistent';
  const kStore = 'FILE_DATA';
  const kVersion = 21;
  const kFileMode = 33188; // a regular file, rw-r--r--
  let database = null;
  let pending = new Map(); // path: bytes, or null for a deleted file
  // running and done are watched by the browser tests.
  const storage = { packages: [null, null], running: false, done: 0 };
  Module.trussStorage = storage;

  function openDatabase() {
    if (!database) {
      database = new Promise(function (resolve, reject) {
        if (typeof indexedDB === 'undefined') {
          throw new Error('the browser has no IndexedDB');
        }
        const request = indexedDB.open(kDatabase, kVersion);
        request.onupgradeneeded = function () {
          const db = request.result;
          const store = db.objectStoreNames.contains(kStore) ? request.transaction.objectStore(kStore)
            : db.createObjectStore(kStore);
          if (!store.indexNames.contains('timestamp')) {
            store.createIndex('timestamp', 'timestamp', { unique: false });
          }
        };
        request.onsuccess = function () { resolve(request.result); };
        request.onerror = function () { reject(request.error); };
      });
    }
    return database;
  }

  function readSaved(db) {
    return new Promise(function (resolve, reject) {
      const files = [];
      const request = db.transaction(kStore, 'readonly').objectStore(kStore).openCursor();
      request.onsuccess = function () {
        const cursor = request.result;
        if (!cursor) {
          resolve(files);
          return;
        }
        const contents = cursor.value && cursor.value.contents;
        if (typeof cursor.key === 'string' && ArrayBuffer.isView(contents)) { // folders have none
          files.push([cursor.key, new Uint8Array(contents.buffer, contents.byteOffset, contents.byteLength)]);
        }
        cursor.continue();
      };
      request.onerror = function () { reject(request.error); };
    });
  }

  // [[path, bytes]] as a package (platform/io/MemoryFileTree.h).
  function pack(files) {
    const encoder = new TextEncoder();
    const names = files.map(function (file) { return encoder.encode(file[0]); });
    let size = 12;
    files.forEach(function (file, i) { size += 8 + names[i].length + file[1].length; });
    const bytes = new Uint8Array(size);
    const view = new DataView(bytes.buffer);
    bytes.set(encoder.encode('TRUSSPK1'));
    view.setUint32(8, files.length, true);
    let at = 12;
    files.forEach(function (file, i) {
      view.setUint32(at, names[i].length, true);
      bytes.set(names[i], at + 4);
      view.setUint32(at + 4 + names[i].length, file[1].length, true);
      at += 8 + names[i].length;
    });
    files.forEach(function (file) {
      bytes.set(file[1], at);
      at += file[1].length;
    });
    return bytes.buffer;
  }

  storage.put = function (path, bytes) { pending.set(path, bytes); };
  storage.remove = function (path) { pending.set(path, null); };
  storage.commit = function () {
    if (storage.running || pending.size === 0) {
      return; // a running write commits what is pending when it ends
    }
    storage.running = true;
    const batch = pending;
    pending = new Map();
    openDatabase().then(function (db) {
      return new Promise(function (resolve, reject) {
        const transaction = db.transaction(kStore, 'readwrite');
        const store = transaction.objectStore(kStore);
        batch.forEach(function (bytes, path) {
          if (bytes) {
            store.put({ timestamp: new Date(), mode: kFileMode, contents: bytes }, path);
          } else {
            store.delete(path);
          }
        });
        transaction.oncomplete = resolve;
        transaction.onerror = transaction.onabort = function () { reject(transaction.error); };
      });
    }).then(function () {
      storage.running = false;
      storage.done++;
      storage.commit();
    }, function (error) {
      // Kept for the next commit, unless changed again meanwhile.
      batch.forEach(function (bytes, path) {
        if (!pending.has(path)) {
          pending.set(path, bytes);
        }
      });
      storage.running = false;
      console.warn('the saved data could not be stored: ' + error);
    });
  };

  addRunDependency('truss-files');
  const where = Module.locateFile ? Module.locateFile('app.data', '') : 'app.data';
  const content = fetch(where).then(function (response) {
    if (!response.ok) {
      throw new Error('HTTP ' + response.status);
    }
    return response.arrayBuffer();
  });
  const saved = openDatabase().then(readSaved).catch(function (error) {
    console.warn('the saved data could not be read: ' + error);
    return [];
  });
  Promise.all([content, saved]).then(function (packages) {
    storage.packages = [packages[0], pack(packages[1])];
    removeRunDependency('truss-files');
  }, function (error) {
    abort('the content (app.data) could not be loaded: ' + error.message);
  });
});
