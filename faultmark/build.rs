//! Whether `FaultmarkProvide`, the support trait behind generated `provide` methods, is compiled:
//! exactly when the derive generates them. The derive's build script decides it (with the
//! `unstable-provide` feature, and only where the compiler allows `error_generic_member_access`)
//! and hands the answer over as `links` metadata, so the two crates cannot disagree.

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-env-changed=DEP_FAULTMARK_CORE_0_1_PROVIDE");
    println!("cargo:rustc-check-cfg=cfg(faultmark_provide)");
    if std::env::var("DEP_FAULTMARK_CORE_0_1_PROVIDE").as_deref() == Ok("1") {
        println!("cargo:rustc-cfg=faultmark_provide");
    }
}
