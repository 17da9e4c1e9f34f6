// The browser's sound output (platform/audio/AudioDeviceWeb.cpp): one Web Audio context per
// device, an AudioBuffer per clip (the program's decoded 16-bit samples, handed over once), and
// per voice a panner and a gain node in front of the device's master gain. A voice plays its
// buffer through a new AudioBufferSourceNode each time it starts; a pause keeps where it was.
//
// Coordinates come in Web Audio's space (the program mirrors Z). The panner only places the
// sound left and right of the listener; the distance gain is worked out here, as OpenAL's
// clamped inverse distance (full level up to the voice's minimum distance, no further fall
// beyond its maximum), which Web Audio's own inverse model does not clamp.
//
// Browsers start a context suspended until the page is tapped: a touch, click or key resumes it.
mergeInto(LibraryManager.library, {
  $TrussAudio: {
    devices: [null],
    voices: [null],
    buffers: [null],
    // Voices a device hands out at most, as many as the native output's.
    maxVoices: 256,

    // Puts `item` in the first free slot of `list`; its number (from 1).
    add: function (list, item) {
      var id = list.indexOf(null, 1);
      if (id < 0) {
        id = list.length;
        list.push(null);
      }
      list[id] = item;
      return id;
    },

    // Where a voice is in its buffer, in seconds.
    position: function (v) {
      var t = v.offset + (v.dev.ctx.currentTime - v.startedAt) * v.rate;
      var length = v.buffer ? v.buffer.duration : 0;
      return v.loop && length > 0 ? t % length : Math.min(t, length);
    },

    start: function (v, offset) {
      var node = v.dev.ctx.createBufferSource();
      node.buffer = v.buffer;
      node.loop = v.loop;
      node.playbackRate.value = v.rate;
      node.connect(v.spatial ? v.panner : v.gain);
      node.onended = function () {
        if (v.node === node) {
          v.node = null;
        }
      };
      node.start(0, offset);
      v.node = node;
      v.offset = offset;
      v.startedAt = v.dev.ctx.currentTime;
    },

    halt: function (v) {
      var node = v.node;
      if (node) {
        v.node = null;
        node.onended = null;
        node.stop();
        node.disconnect();
      }
    },

    // The voice's gain: its volume times the distance gain. The panner gives a mono sound
    // straight ahead half its power in each ear; a mono sound without placement (past the
    // panner) is given the same, so that it is as loud as one ahead of the listener, as natively.
    level: function (v) {
      var f = 1;
      if (v.spatial) {
        var l = v.dev.listener;
        var d = Math.hypot(v.x - l[0], v.y - l[1], v.z - l[2]);
        d = Math.min(Math.max(d, v.min), v.max);
        f = d > 0 ? v.min / d : 1;
      } else if (v.buffer && v.buffer.numberOfChannels === 1) {
        f = Math.SQRT1_2;
      }
      v.gain.gain.value = v.volume * f;
    },

    // Sets a panner's or the listener's position (and orientation) whether the browser has the
    // parameters or only the older setters.
    place: function (node, x, y, z) {
      if (node.positionX) {
        node.positionX.value = x;
        node.positionY.value = y;
        node.positionZ.value = z;
      } else {
        node.setPosition(x, y, z);
      }
    },
  },

  truss_audio_open__deps: ['$TrussAudio'],
  truss_audio_open: function () {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) {
      return 0;
    }
    try {
      var ctx = new Context();
    } catch (e) {
      return 0;
    }
    var master = ctx.createGain();
    master.connect(ctx.destination);
    var dev = { ctx: ctx, master: master, listener: [0, 0, 0], events: ['touchend', 'mousedown', 'keydown'] };
    // Kept for the device's life: a phone also suspends the context when a call or the lock
    // screen interrupts the page, and the next tap brings the sound back.
    dev.resume = function () {
      if (ctx.state !== 'running') {
        ctx.resume().catch(function () {});
      }
    };
    dev.events.forEach(function (name) {
      document.addEventListener(name, dev.resume, true);
    });
    return TrussAudio.add(TrussAudio.devices, dev);
  },

  truss_audio_close__deps: ['$TrussAudio'],
  truss_audio_close: function (id) {
    var dev = TrussAudio.devices[id];
    TrussAudio.devices[id] = null;
    [TrussAudio.voices, TrussAudio.buffers].forEach(function (list) {
      for (var i = 1; i < list.length; ++i) {
        if (list[i] && list[i].dev === dev) {
          if (list[i].gain) {
            TrussAudio.halt(list[i]);
          }
          list[i] = null;
        }
      }
    });
    dev.events.forEach(function (name) {
      document.removeEventListener(name, dev.resume, true);
    });
    dev.ctx.close().catch(function () {});
  },

  truss_audio_voice__deps: ['$TrussAudio'],
  truss_audio_voice: function (id) {
    var dev = TrussAudio.devices[id];
    var count = TrussAudio.voices.filter(function (v) {
      return v && v.dev === dev;
    }).length;
    if (count >= TrussAudio.maxVoices) {
      return 0;
    }
    var ctx = dev.ctx;
    var v = { dev: dev, panner: ctx.createPanner(), gain: ctx.createGain(), node: null, buffer: null,
      spatial: false, x: 0, y: 0, z: 0, min: 1, max: 500, volume: 1, rate: 1, loop: false,
      offset: 0, startedAt: 0, paused: false };
    // Direction only: the distance is in the gain.
    v.panner.panningModel = 'equalpower';
    v.panner.distanceModel = 'linear';
    v.panner.rolloffFactor = 0;
    v.panner.connect(v.gain);
    v.gain.connect(dev.master);
    return TrussAudio.add(TrussAudio.voices, v);
  },

  truss_audio_voice_free__deps: ['$TrussAudio'],
  truss_audio_voice_free: function (id) {
    var v = TrussAudio.voices[id];
    TrussAudio.halt(v);
    v.gain.disconnect();
    TrussAudio.voices[id] = null;
  },

  // `samples`: `frames` frames of `channels` interleaved 16-bit samples. 0 when the browser
  // refuses a buffer of that shape (a sample rate it does not play, for one).
  truss_audio_buffer__deps: ['$TrussAudio'],
  truss_audio_buffer: function (id, samples, frames, channels, rate) {
    var dev = TrussAudio.devices[id];
    try {
      var buffer = dev.ctx.createBuffer(channels, frames, rate);
    } catch (e) {
      return 0;
    }
    for (var c = 0; c < channels; ++c) {
      var out = buffer.getChannelData(c);
      for (var i = 0, j = (samples >> 1) + c; i < frames; ++i, j += channels) {
        out[i] = HEAP16[j] / 32768;
      }
    }
    return TrussAudio.add(TrussAudio.buffers, { dev: dev, data: buffer });
  },

  truss_audio_listener__deps: ['$TrussAudio'],
  truss_audio_listener: function (id, x, y, z, fx, fy, fz, ux, uy, uz) {
    var dev = TrussAudio.devices[id];
    var l = dev.ctx.listener;
    TrussAudio.place(l, x, y, z);
    if (l.forwardX) {
      l.forwardX.value = fx;
      l.forwardY.value = fy;
      l.forwardZ.value = fz;
      l.upX.value = ux;
      l.upY.value = uy;
      l.upZ.value = uz;
    } else {
      l.setOrientation(fx, fy, fz, ux, uy, uz);
    }
    dev.listener[0] = x;
    dev.listener[1] = y;
    dev.listener[2] = z;
    var voices = TrussAudio.voices;
    for (var i = 1; i < voices.length; ++i) {
      if (voices[i] && voices[i].dev === dev && voices[i].spatial) {
        TrussAudio.level(voices[i]);
      }
    }
  },

  truss_audio_master__deps: ['$TrussAudio'],
  truss_audio_master: function (id, volume) {
    TrussAudio.devices[id].master.gain.value = volume;
  },

  truss_audio_clip__deps: ['$TrussAudio'],
  truss_audio_clip: function (id, buffer) {
    var v = TrussAudio.voices[id];
    TrussAudio.halt(v);
    v.paused = false;
    v.buffer = buffer ? TrussAudio.buffers[buffer].data : null;
    TrussAudio.level(v);
  },

  truss_audio_play__deps: ['$TrussAudio'],
  truss_audio_play: function (id) {
    var v = TrussAudio.voices[id];
    TrussAudio.halt(v);
    v.paused = false;
    if (v.buffer) {
      TrussAudio.start(v, 0);
    }
  },

  truss_audio_stop__deps: ['$TrussAudio'],
  truss_audio_stop: function (id) {
    var v = TrussAudio.voices[id];
    TrussAudio.halt(v);
    v.paused = false;
  },

  truss_audio_pause__deps: ['$TrussAudio'],
  truss_audio_pause: function (id) {
    var v = TrussAudio.voices[id];
    if (v.node) {
      v.offset = TrussAudio.position(v);
      TrussAudio.halt(v);
      v.paused = true;
    }
  },

  truss_audio_resume__deps: ['$TrussAudio'],
  truss_audio_resume: function (id) {
    var v = TrussAudio.voices[id];
    if (v.paused) {
      v.paused = false;
      TrussAudio.start(v, v.offset);
    }
  },

  truss_audio_gain__deps: ['$TrussAudio'],
  truss_audio_gain: function (id, gain) {
    var v = TrussAudio.voices[id];
    v.volume = gain;
    TrussAudio.level(v);
  },

  truss_audio_pitch__deps: ['$TrussAudio'],
  truss_audio_pitch: function (id, rate) {
    var v = TrussAudio.voices[id];
    if (v.node) {
      v.offset = TrussAudio.position(v);
      v.startedAt = v.dev.ctx.currentTime;
      v.node.playbackRate.value = rate;
    }
    v.rate = rate;
  },

  truss_audio_loop__deps: ['$TrussAudio'],
  truss_audio_loop: function (id, loop) {
    var v = TrussAudio.voices[id];
    v.loop = !!loop;
    if (v.node) {
      v.node.loop = v.loop;
    }
  },

  truss_audio_place__deps: ['$TrussAudio'],
  truss_audio_place: function (id, spatial, x, y, z, min, max) {
    var v = TrussAudio.voices[id];
    spatial = !!spatial;
    if (v.node && spatial !== v.spatial) {
      v.node.disconnect();
      v.node.connect(spatial ? v.panner : v.gain);
    }
    v.spatial = spatial;
    v.x = x;
    v.y = y;
    v.z = z;
    v.min = min;
    v.max = max;
    TrussAudio.place(v.panner, x, y, z);
    TrussAudio.level(v);
  },
});
