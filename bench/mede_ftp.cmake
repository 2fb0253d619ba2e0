# The FTP benchmark tool, added to the program's own build by bench/ftp
# (CMAKE_PROJECT_INCLUDE): it runs right after the program's project() call and links to the
# engine library defined further on.
add_executable(mede_ftp ${CMAKE_CURRENT_LIST_DIR}/mede_ftp.cpp
                        ${CMAKE_CURRENT_LIST_DIR}/../tests/support/untServidorFtpTeste.cpp
                        ${CMAKE_CURRENT_LIST_DIR}/../tests/support/untCertificadoTeste.cpp)
set_target_properties(mede_ftp PROPERTIES CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON)
target_include_directories(mede_ftp PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(mede_ftp PRIVATE mirax_motores)
