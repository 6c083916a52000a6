// The web tree's test programs read the variables ctest sets (the test data's folder, the save slots'
// folder) as the desktop's do: under node from the process's environment, in the browser from what the
// test page took from its address (cmake/web/test-page.html).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Object.assign(ENV, typeof process === 'object' && process.env ? process.env : Module['qdrEnv'] || {});
});
