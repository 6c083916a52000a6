// The web tree's test programs run under node: they read the variables ctest sets (the test data's
// folder, the save slots' folder) as the desktop's do, from the process's environment.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Object.assign(ENV, process.env);
});
