# The LadybugDB release that Velmora is built on. Its source travels in the npm package `lbug`;
# later packages hold neither source nor headers.
LADYBUG_VERSION=0.14.3
LADYBUG_SHA256=0d4c8930a68722e873d2bd4ceaae5af0c6d645b719bf64d3d4ae47cb317762a7
