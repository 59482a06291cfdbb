# TALLYFOX_SANITIZE: every target built under AddressSanitizer and UndefinedBehaviorSanitizer,
# in a build folder of its own (`make sanitize`); undefined behaviour stops the test that hit it.
add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
