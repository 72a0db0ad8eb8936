# Run as a script at build time: writes the MD5 of the demo product's setup
# program (SETUP) into the Md5 label of the configuration block (BLOCK), so
# the package's own configuration names the one program it may run.
#   cmake -DSETUP=<zk-fake-setup> -DBLOCK=<staged configure.xml> -P demo_digest.cmake
file(MD5 ${SETUP} digest)
file(READ ${BLOCK} block)
string(REPLACE "<Label name=\"Md5\" text=\"\"/>" "<Label name=\"Md5\" text=\"${digest}\"/>" stamped "${block}")
if(stamped STREQUAL block)
  message(FATAL_ERROR "${BLOCK} has no empty Md5 label to fill")
endif()
file(WRITE ${BLOCK} "${stamped}")
